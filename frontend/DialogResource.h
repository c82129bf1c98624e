/* The conversion dialog's resource ids and its texts in English and Japanese
   (UTF-8). The resource script and the program's text table both take the
   texts from here, so the Windows resources and the other builds show the
   same words. Only macros: the resource compiler reads this file too. */
#ifndef TRIVANE_DIALOG_RESOURCE_H
#define TRIVANE_DIALOG_RESOURCE_H

#define IDI_TRIVANE 128
#define IDD_TRIVANE_DIALOG 102
#define IDC_SKP_PATH 1000
#define IDC_BROWSE 1001
#define IDC_ZVS_PATH 1002
#define IDS_FILE_FILTER 2001
#define IDS_FILE_TITLE 2002
#define IDS_CONVERT_SUCCEEDED 2003
#define IDS_CONVERT_FAILED 2004

#define DIALOG_TEXT_EN_CAPTION "Convert SketchUp Data to KMX"
#define DIALOG_TEXT_EN_FONT_FACE "Microsoft Sans Serif"
#define DIALOG_TEXT_EN_FONT_POINTS 9
#define DIALOG_TEXT_EN_FONT_WEIGHT 400
#define DIALOG_TEXT_EN_CONVERT "Convert"
#define DIALOG_TEXT_EN_CLOSE "Close"
#define DIALOG_TEXT_EN_LOAD_LABEL "Load file name: (SketchUp format *.skp)"
#define DIALOG_TEXT_EN_BROWSE "..."
#define DIALOG_TEXT_EN_SAVE_LABEL "Save file name: (Zorvat script format *.zvs)"
#define DIALOG_TEXT_EN_FILE_FILTER "SketchUp Files(*.skp) | *.skp"
#define DIALOG_TEXT_EN_FILE_TITLE "Select SketchUp File"
#define DIALOG_TEXT_EN_CONVERT_SUCCEEDED "Conversion succeeded."
#define DIALOG_TEXT_EN_CONVERT_FAILED "Conversion failed."

/* The Japanese font is given no weight: the system's default for it. */
#define DIALOG_TEXT_JA_CAPTION "SketchUpデータをKMXに変換"
#define DIALOG_TEXT_JA_FONT_FACE "MS UI Gothic"
#define DIALOG_TEXT_JA_FONT_POINTS 9
#define DIALOG_TEXT_JA_FONT_WEIGHT 0
#define DIALOG_TEXT_JA_CONVERT "変換実行"
#define DIALOG_TEXT_JA_CLOSE "閉じる"
#define DIALOG_TEXT_JA_LOAD_LABEL "読込ファイル名: (SketchUp データ形式 *.skp)"
#define DIALOG_TEXT_JA_BROWSE "参照..."
#define DIALOG_TEXT_JA_SAVE_LABEL "保存ファイル名: (Zorvatスクリプト形式 *.zvs)"
#define DIALOG_TEXT_JA_FILE_FILTER "SketchUpファイル(*.skp) | *.skp"
#define DIALOG_TEXT_JA_FILE_TITLE "SketchUpファイルを選択"
#define DIALOG_TEXT_JA_CONVERT_SUCCEEDED "変換成功"
#define DIALOG_TEXT_JA_CONVERT_FAILED "変換失敗"

#endif
