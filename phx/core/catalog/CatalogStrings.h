// String resource ids of the album catalog (texts in CatalogStrings.rc, compiled into every
// program and test that links phxcatalog).
#pragma once

enum CatalogStringId : unsigned {
  kMsgPartGone = 12300,            // "部品へアクセスできませんでした。"
  kMsgTooManyAlbums = 12800,       // "これ以上登録できません。"
  kMsgFolderRegistered = 12801,    // "このフォルダは登録済みです。"
  kMsgPartRegistered = 12803,      // "この部品は登録済みです。"
  kMsgFileRegistered = 12804,      // "このファイルは登録済みです。"
  kMsgEnterName = 12811,           // "名前を入力してください。"
  kAskRemoveAlbum = 12906,         // "一覧表示 '%s' を抹消します。よろしいですか？" (base strings)
  kAskRemoveGroup = 12913,         // "グループ '%s' とグループ内のすべての分類を抹消します。よろしいですか？"
  kMsgPartsFileExists = 12815,     // a new parts file would replace one
  kMsgTooManyGroups = 12820,       // "これ以上作成できません。"
  kMsgNoGroupName = 12822,         // "グループ名がありません。"
  kMsgGroupNameTaken = 12823,
  kMsgGroupNameBackslash = 12824,
  kMsgStartImport = 12826,         // the older catalog's import asks first
  kMsgIndexFileNotMoved = 12827,
  kMsgGroupNameTakenMove = 12828,  // the target already holds a group of the moved one's name
  kMsgCatalogKept = 12860,         // a damaged catalog that could not be copied aside is kept
  kMsgOldCatalogRenamed = 12861,   // the older-format files were renamed aside
  kMsgDamagedCatalogKept = 12862,  // a copy of a damaged catalog was kept aside
  kMsgDamagedIndexKept = 12863,    // a copy of an album's damaged index file was kept aside
  kMsgGroupTooDeep = 12864,        // a new group would nest deeper than a catalog holds
  kMsgGroupMoveTooDeep = 12865,    // a moved group would nest deeper than a catalog holds
  kMsgNoCatalogFile = 12923,
};

// The text of the exception that refuses a catalog of the older format.
extern const char kTextCatalogTooOld[];
