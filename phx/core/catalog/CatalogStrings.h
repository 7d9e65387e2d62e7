// String resource ids of the album catalog (texts in CatalogStrings.rc, compiled into every
// program and test that links phxcatalog).
#pragma once
#include "albumbase/PhxStrings.h"

enum CatalogStringId : unsigned {
  kAskRemoveAlbum = 12906,         // "一覧表示 '%s' を抹消します。よろしいですか？" (base strings)
  kAskRemoveGroup = 12913,         // "グループ '%s' とグループ内のすべての分類を抹消します。よろしいですか？"
  kAskWriteKeptItemsAgain = 12866,  // "分類 '%s' のデータベースファイルを書き込めませんでした。..."
};

// The text of the exception that refuses a catalog of the older format.
extern const char kTextCatalogTooOld[];
