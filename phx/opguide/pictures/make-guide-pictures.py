#!/usr/bin/env python3
"""Draws the start-up guide's pictures with ImageMagick and the IPA Gothic font.

Run from this folder: python3 make-guide-pictures.py. Writes 24-bit BMP files:
  page1101.bmp .. page1107.bmp  the seven pages (320 x 240): a title band and the page's words;
  side1111.bmp                  the picture beside the pages (156 x 90);
  check1112.bmp                 the picture beside the do-not-show-again box (20 x 20): a page crossed out;
  buttonNNNN.bmp                the buttons 1121 .. 1129 with their focused (+10) and pushed
                                (+20) pictures, sized to the buttons of the dialog template.
"""
import subprocess

FONT = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
INK, PAPER, BAND, ACCENT = "#28323c", "#fbfaf6", "#3c5a82", "#e8a33c"

PAGES = [
    ("ようこそ", "写真を分類一覧に登録すると、縮小画像で見渡し、アルバムのように整理できます。\n"
     "右のボタンから、すぐに写真を登録したり取り込んだりできます。"),
    ("フォルダを登録する", "［ファイル］の［フォルダの登録］で写真のあるフォルダを選ぶと、"
     "フォルダ一覧に加わり、その写真が画像一覧に並びます。"),
    ("写真を見る", "画像一覧の写真をダブルクリックすると、ビューアで大きく表示されます。"
     "［表示］の［大］［小］［詳細］で並べ方を変えられます。"),
    ("並べ替えと検索", "［表示］の［並べ替え］で名前順や日付順に並べ替えます。"
     "［編集］の［検索］で、名前や条件から写真を探せます。"),
    ("アルバムを作る", "［ファイル］の［新規作成］で自分のアルバムやグループを作り、"
     "写真をドラッグして集めます。元のファイルはそのまま残ります。"),
    ("画面デザイン", "［ツール］の［画面デザインの選択］で、バーや一覧の色と模様を"
     "選べます。いつでも元のシステム色に戻せます。"),
    ("さあ、始めましょう", "フォルダと部品ファイルをまとめて探して登録することもできます。"
     "このご案内は［ヘルプ］の［ワンポイント］からいつでも開けます。"),
]

# Button picture ids (1121 + control id - 1003), their words and sizes in pixels.
SMALL, WIDE = (96, 24), (158, 27)
BUTTONS = [
    (1121, "次へ ▶", SMALL), (1122, "◀ 前へ", SMALL), (1123, "次へ ▶", SMALL),
    (1124, "閉じる", SMALL), (1125, "フォルダを探して登録", WIDE), (1126, "フォルダを登録", WIDE),
    (1127, "メモリカードから", WIDE), (1128, "TWAIN機器から", WIDE), (1129, "最初のページへ", SMALL),
]


def magick(*args):
    subprocess.run(["convert", *args], check=True)


def page(number, title, words):
    out = "page%d.bmp" % (1101 + number)
    magick("-size", "320x240", "xc:" + PAPER,
           "-fill", BAND, "-draw", "rectangle 0,0 319,43",
           "-fill", ACCENT, "-draw", "rectangle 0,44 319,47",
           "-font", FONT, "-fill", "white", "-pointsize", "20", "-annotate", "+14+30", title,
           "-fill", "#dce6f0", "-pointsize", "12", "-gravity", "NorthEast", "-annotate", "+12+16",
           "%d / %d" % (number + 1, len(PAGES)), "-gravity", "NorthWest",
           "(", "-size", "292x170", "-background", PAPER, "-fill", INK, "-font", FONT,
           "-pointsize", "15", "-interline-spacing", "6", "caption:" + words, ")",
           "-geometry", "+14+60", "-composite",
           "-type", "TrueColor", "BMP3:" + out)


def side():
    magick("-size", "156x90", "xc:" + PAPER,
           "-fill", BAND, "-draw", "roundrectangle 30,26 126,78 8,8",
           "-fill", "#5a7aa4", "-draw", "rectangle 48,18 74,28",
           "-fill", "#dce6f0", "-draw", "circle 78,52 78,36",
           "-fill", BAND, "-draw", "circle 78,52 78,42",
           "-fill", ACCENT, "-draw", "circle 110,36 110,32",
           "-type", "TrueColor", "BMP3:side1111.bmp")


def check():
    # A small guide page crossed out: not this guide at the next start. (A plain square
    # here would read as a second check box.)
    magick("-size", "20x20", "xc:" + PAPER,
           "-fill", "white", "-stroke", "#7890a8", "-draw", "rectangle 3,2 16,17",
           "-stroke", "none", "-fill", BAND, "-draw", "rectangle 4,3 15,6",
           "-fill", INK, "-draw", "rectangle 5,9 14,9", "-draw", "rectangle 5,12 12,12",
           "-draw", "rectangle 5,15 13,15",
           "-stroke", "#c0392b", "-strokewidth", "2", "-draw", "line 2,18 17,1",
           "-type", "TrueColor", "BMP3:check1112.bmp")


def button(pid, words, size, face, ink, edge, shift):
    w, h = size
    magick("-size", "%dx%d" % (w, h), "xc:" + face,
           "-fill", "none", "-stroke", edge, "-draw", "rectangle 0,0 %d,%d" % (w - 1, h - 1),
           "-stroke", "none", "-font", FONT, "-pointsize", "13", "-fill", ink,
           "-gravity", "Center", "-annotate", "+%d+%d" % (shift, shift), words,
           "-type", "TrueColor", "BMP3:button%d.bmp" % pid)


for n, (title, words) in enumerate(PAGES):
    page(n, title, words)
side()
check()
for pid, words, size in BUTTONS:
    button(pid, words, size, "#e6ebf0", INK, "#7890a8", 0)
    button(pid + 10, words, size, BAND, "white", "#203850", 0)
    button(pid + 20, words, size, "#203850", "white", "#101c28", 1)
