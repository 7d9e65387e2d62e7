// The folder chooser's template and messages (shared with its resource script).
#pragma once

#define IDD_RTX_SELECT_FOLDER 5020
#define IDS_RTX_FOLDER_REFUSED 10221  // "このフォルダは指定できません。"
#define IDS_RTX_FOLDER_MISSING 10222  // "フォルダが見つかりません。"
