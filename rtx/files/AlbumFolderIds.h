// Resource ids of the album-folder chooser (AlbumFolders.rc).
#pragma once

#define IDD_ALBUM_FOLDER_SELECT 5150
#define IDD_ALBUM_PARTS_PAGE 5151
#define IDC_ALBUM_SHOW_PATHS 5152
#define IDC_ALBUM_TREE 5153
#define IDB_ALBUM_KIND_ICONS 5156
