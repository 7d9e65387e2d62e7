// Resource and control ids of the 3-D text sheet.
#pragma once

#define IDD_TEXT3D 4080
#define IDC_T3D_PREVIEW 4085
#define IDC_T3D_SIZE 4087
#define IDC_T3D_SIZE_SPIN 4088
#define IDC_T3D_BRIGHTNESS 4090
#define IDC_T3D_BRIGHTNESS_SPIN 4091
#define IDC_T3D_DIRECTION 4092
#define IDC_T3D_REPLACE 4093
#define IDC_T3D_SHOW_BACKGROUND 4094
#define IDC_T3D_TABS 6041
// the text page
#define IDC_T3D_TEXT 4096
#define IDC_T3D_FONT 4097
#define IDC_T3D_SHAPE 4098
#define IDC_T3D_ALIGNMENT 4099
// the text page's common material and symbols
#define IDC_T3D_SAME_FOR_ALL 4100
#define IDC_T3D_COMMON_SWATCH 4101
#define IDC_T3D_COMMON_PART 4102
#define IDC_T3D_COMMON_COLOUR 4103
#define IDC_T3D_COMMON_PATTERN 4104
#define IDC_T3D_SYMBOLS 5550
// the face pages: part switch, colour box, swatch button
#define IDC_T3D_FACE_ON 4106
#define IDC_T3D_FACE_SWATCH 4107
#define IDC_T3D_FACE_COLOUR 4109
#define IDC_T3D_EDGE_KIND 4112
#define IDC_T3D_EDGE_WIDTH 4117
#define IDC_T3D_EDGE_WIDTH_SPIN 4118
#define IDC_T3D_EDGE_ON 4119
#define IDC_T3D_EDGE_SWATCH 4120
#define IDC_T3D_EDGE_COLOUR 4122
#define IDC_T3D_DEPTH 4126
#define IDC_T3D_DEPTH_SPIN 4127
#define IDC_T3D_SIDE_ON 4128
#define IDC_T3D_SIDE_SWATCH 4129
#define IDC_T3D_SIDE_COLOUR 4131
#define IDC_T3D_BACK_ON 4134
#define IDC_T3D_BACK_SWATCH 4135
#define IDC_T3D_BACK_COLOUR 4137
// the face pages: parts button and pattern box
#define IDC_T3D_FACE_PART 4108
#define IDC_T3D_FACE_PATTERN 4110
#define IDC_T3D_EDGE_PART 4121
#define IDC_T3D_EDGE_PATTERN 4123
#define IDC_T3D_SIDE_PART 4130
#define IDC_T3D_SIDE_PATTERN 4132
#define IDC_T3D_BACK_PART 4136
#define IDC_T3D_BACK_PATTERN 4138
// the layout page: spacing, bend, rotations x, y, z (edit, up-down)
#define IDC_T3D_SPACING 4141
#define IDC_T3D_SPACING_SPIN 4142
#define IDC_T3D_BEND 4144
#define IDC_T3D_BEND_SPIN 4145
#define IDC_T3D_ROTX 4147
#define IDC_T3D_ROTX_SPIN 4148
#define IDC_T3D_ROTY 4150
#define IDC_T3D_ROTY_SPIN 4151
#define IDC_T3D_ROTZ 4153
#define IDC_T3D_ROTZ_SPIN 4154
// labels of the pages (shown and hidden with their page)
#define IDC_T3D_LABEL_FIRST 4300
