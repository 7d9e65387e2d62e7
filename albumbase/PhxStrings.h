// String resource ids of the album program's base library. The texts are each program's:
// the album program's live in phx/core/base/PhxBaseStrings.rc, which every program and test
// that links phxbase compiles in, the slide-show player's in its own script; the messages
// are loaded from the application's module with LoadStringA.
// The message ids of the album program's own parts are here too, one name for each number
// (their texts live in the scripts beside the code that shows them).
#pragma once

enum PhxStringId : unsigned {
  kMsgHelpFileName = 6153,        // "PHX.HLP"
  kMsgWrongFrameShape = 11200,
  kMsgNothingToShow = 11201,
  kMsgCannotShow = 11202,
  kMsgCannotPlaySound = 11203,
  kMsgSlideNotMade = 11239,
  kMsgPhotoMissing = 11240,
  kMsgFrameNotInLibrary = 11500,  // a slide frame not in SlideFrame.DLB
  kMsgNoFrameLibrary = 11501,     // SlideFrame.DLB itself
  kMsgTransitionTooLong = 11502,
  kMsgNoSoundFile = 11503,
  kMsgRememberAsDefaults = 11504,
  kMsgNoSuchFont = 11505,
  kMsgNoSuchStyle = 11506,
  kMsgCannotAudition = 11507,
  kMsgGroupHasNoAlbum = 11543,
  kMsgGroupHasNoPhoto = 11544,
  kMsgReadFailed = 12001,         // stream read failures of every kind but the two below
  kMsgWriteFailed = 12002,
  kMsgDiskFull = 12003,
  kMsgNoMemory = 12004,
  kMsgUnsupportedFormat = 12005,
  kMsgNotThisFormat = 12006,
  kMsgNoSuchFile = 12007,
  kMsgReadDenied = 12008,
  kMsgNoSuchFolder = 12009,
  kMsgWriteProtected = 12010,
  kMsgFolderNotMade = 12012,
  kMsgSameNameExists = 12013,     // "すでに同名のファイルが存在しています。"
  kMsgSourceNotDeleted = 12014,   // "移動元のファイルを削除できませんでした。"
  kMsgFolderNotAllowed = 12015,
  kMsgNotMoved = 12016,
  kMsgInsertDisk = 12100,
  kMsgWrongDisk = 12101,
  kMsgDiskAccess = 12102,
  kMsgInsertNamedDisk = 12103,
  kMsgWrongNamedDisk = 12104,
  kMsgPartsAccess = 12300,        // "部品へアクセスできませんでした。"
  kMsgPartsMissing = 12301,       // "該当する部品ファイルがありません。"
  kMsgPartsFailed = 12302,
  kMsgPartsWrite = 12303,
  kMsgPartsRead = 12304,          // "部品を正しく読み込めませんでした。"
  kMsgPartsNotWritable = 12305,   // "この部品ファイルが書き込み禁止のため、登録できません。"
  kMsgPartsNotDeletable = 12306,  // "この部品ファイルが書き込み禁止のため、削除できません。"
  kMsgNoSuchPart = 12308,
  kMsgPartsRenameOwnOnly = 12309,
  kMsgPartsRenameTool = 12310,
  kMsgTooManyAlbums = 12800,      // "これ以上登録できません。"
  kMsgFolderRegistered = 12801,   // "このフォルダは登録済みです。"
  kMsgPartRegistered = 12803,     // "この部品は登録済みです。"
  kMsgFileRegistered = 12804,     // "このファイルは登録済みです。"
  kMsgNotFolderOrParts = 12805,
  kMsgNoTarget = 12806,           // the retouch program is not running
  kMsgTargetRefuses = 12809,
  kMsgEnterName = 12811,          // "名前を入力してください。"
  kMsgNameTooLong = 12812,        // "ファイル名が長すぎます。"
  kMsgPartsFileExists = 12815,    // a new parts file would replace one
  kMsgFolderNameTooLong = 12816,
  kMsgSourceAlbumMissing = 12819,
  kMsgTooManyGroups = 12820,      // "これ以上作成できません。"
  kMsgNoGroupName = 12822,        // "グループ名がありません。"
  kMsgGroupNameTaken = 12823,
  kMsgGroupNameBackslash = 12824,
  kMsgStartImport = 12826,        // the older catalog's import asks first
  kMsgIndexFileNotMoved = 12827,
  kMsgGroupNameTakenMove = 12828, // the target already holds a group of the moved one's name
  kMsgNoWriter = 12829,           // no CD-R writing program
  kMsgOverLimit = 12832,          // a picture for mobile phones over its size limit
  kMsgWorkFolderNotMade = 12833,
  kMsgNotUsableWith = 12834,
  kMsgSizesDiffer = 12835,
  kMsgNotConverted = 12836,
  kMsgListNotMade = 12837,
  kMsgNotStarted = 12838,
  kMsgNotCopied = 12839,
  kMsgNoAlbumForCd = 12850,
  kMsgNoFilesForCd = 12851,
  kMsgNoPartsForCd = 12852,
  kMsgCatalogKept = 12860,        // a damaged catalog that could not be copied aside is kept
  kMsgOldCatalogRenamed = 12861,  // the older-format files were renamed aside
  kMsgDamagedCatalogKept = 12862, // a copy of a damaged catalog was kept aside
  kMsgDamagedIndexKept = 12863,   // a copy of an album's damaged index file was kept aside
  kMsgGroupTooDeep = 12864,       // a new group would nest deeper than a catalog holds
  kMsgGroupMoveTooDeep = 12865,   // a moved group would nest deeper than a catalog holds
  kMsgMoveOne = 12903,
  kMsgMoveSome = 12904,
  kMsgMoveAll = 12905,
  kMsgLookForFolder = 12907,
  kMsgLookForFile = 12908,
  kMsgNoCatalogFile = 12923,
  // The main menu's delete entry while the focused album tree has an album or a user group
  // selected (the tree pane's strings).
  kTextRemoveAlbumEntry = 14020,  // "分類抹消(&D)\tDel"
  kTextRemoveGroupEntry = 14021,  // "グループ抹消(&D)\tDel"
  kMsgSameFile = 15101,           // sender and receiver have the same file name
  kMsgBadName = 15106,
  kMsgLongCommandLine = 16014,
  kMsgBadValue = 32524,           // a value outside "%s ～ %s"
  kMsgOutOfMemory = 32761,        // the class library's out-of-memory text
  kMsgInternalError = 32767,
};

// The root entry of every album tree, standing for the whole catalog.
constexpr char kAllAlbumsText[] = "すべての分類";
