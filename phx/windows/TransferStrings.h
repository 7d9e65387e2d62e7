// Message strings of photo transfers (TransferDialogs.rc).
#pragma once

enum TransferMessageIds : unsigned {
  kMsgSameNameExists = 12013,   // "すでに同名のファイルが存在しています。"
  kMsgSourceNotDeleted = 12014, // "移動元のファイルを削除できませんでした。"
  kMsgPartsNotWritable = 12305, // "この部品ファイルが書き込み禁止のため、登録できません。"
  kMsgPartsNotDeletable = 12306,// "この部品ファイルが書き込み禁止のため、削除できません。"
  kMsgEnterName = 12811,        // "名前を入力してください。"
  kMsgNameTooLong = 12812,      // "ファイル名が長すぎます。"
  kMsgMoveOne = 12903,
  kMsgMoveSome = 12904,
  kMsgMoveAll = 12905,
};
