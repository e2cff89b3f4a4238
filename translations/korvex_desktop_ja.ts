<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ja_JP">
<context>
    <name>AboutDialog</name>
    <message>
        <source>There was an error checking for updates.</source>
        <translation>アップデートの確認中にエラーが発生しました。</translation>
    </message>
    <message>
        <source>You have the latest version.
</source>
        <translation>お使いのバージョンは最新です。
</translation>
    </message>
    <message>
        <source>You can update to the latest version.
Are you sure you want to exit the software?
</source>
        <translation>最新バージョンにアップデートできます。
ソフトウェアを終了してもよろしいですか？
</translation>
    </message>
    <message>
        <source>SoftwareVersionUp</source>
        <translation>ソフトウェアのアップデート</translation>
    </message>
</context>
<context>
    <name>CommandManager</name>
    <message>
        <source>Open Image Files</source>
        <translation>画像ファイルを開く</translation>
    </message>
</context>
<context>
    <name>DebugWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>メインウィンドウ</translation>
    </message>
    <message>
        <source>G30
G90
M80
S0
G1F6000
G0F5500
G0X10.00Y5.00
G1X9.99Y5.25
G1X9.98Y5.49
G1X9.95Y5.73
G1X9.90Y5.98
G1X9.85Y6.21
G1X9.78Y6.45
G1X9.71Y6.68
G1X9.62Y6.91
G1X9.52Y7.14
G1X9.41Y7.36
G1X9.29Y7.57
G1X9.16Y7.78
G1X9.02Y7.98
G1X8.87Y8.17
G1X8.70Y8.36
G1X8.54Y8.54
G1X8.36Y8.70
G1X8.17Y8.87
G1X7.98Y9.02
G1X7.78Y9.16
G1X7.57Y9.29
G1X7.36Y9.41
G1X7.14Y9.52
G1X6.91Y9.62
G1X6.68Y9.71
G1X6.45Y9.78
G1X6.21Y9.85
G1X5.98Y9.90
G1X5.73Y9.95
G1X5.49Y9.98
G1X5.25Y9.99
G1X5.00Y10.00
G1X4.75Y9.99
G1X4.51Y9.98
G1X4.27Y9.95
G1X4.02Y9.90
G1X3.79Y9.85
G1X3.55Y9.78
G1X3.32Y9.71
G1X3.09Y9.62
G1X2.86Y9.52
G1X2.64Y9.41
G1X2.43Y9.29
G1X2.22Y9.16
G1X2.02Y9.02
G1X1.83Y8.87
G1X1.64Y8.70
G1X1.46Y8.54
G1X1.30Y8.36
G1X1.13Y8.17
G1X0.98Y7.98
G1X0.84Y7.78
G1X0.71Y7.57
G1X0.59Y7.36
G1X0.48Y7.14
G1X0.38Y6.91
G1X0.29Y6.68
G1X0.22Y6.45
G1X0.15Y6.21
G1X0.10Y5.98
G1X0.05Y5.73
G1X0.02Y5.49
G1X0.01Y5.25
G1X0.00Y5.00
G1X0.01Y4.75
G1X0.02Y4.51
G1X0.05Y4.27
G1X0.10Y4.02
G1X0.15Y3.79
G1X0.22Y3.55
G1X0.29Y3.32
G1X0.38Y3.09
G1X0.48Y2.86
G1X0.59Y2.64
G1X0.71Y2.43
G1X0.84Y2.22
G1X0.98Y2.02
G1X1.13Y1.83
G1X1.30Y1.64
G1X1.46Y1.46
G1X1.64Y1.30
G1X1.83Y1.13
G1X2.02Y0.98
G1X2.22Y0.84
G1X2.43Y0.71
G1X2.64Y0.59
G1X2.86Y0.48
G1X3.09Y0.38
G1X3.32Y0.29
G1X3.55Y0.22
G1X3.79Y0.15
G1X4.02Y0.10
G1X4.27Y0.05
G1X4.51Y0.02
G1X4.75Y0.01
G1X5.00Y0.00
G1X5.25Y0.01
G1X5.49Y0.02
G1X5.73Y0.05
G1X5.98Y0.10
G1X6.21Y0.15
G1X6.45Y0.22
G1X6.68Y0.29
G1X6.91Y0.38
G1X7.14Y0.48
G1X7.36Y0.59
G1X7.57Y0.71
G1X7.78Y0.84
G1X7.98Y0.98
G1X8.17Y1.13
G1X8.36Y1.30
G1X8.54Y1.46
G1X8.70Y1.64
G1X8.87Y1.83
G1X9.02Y2.02
G1X9.16Y2.22
G1X9.29Y2.43
G1X9.41Y2.64
G1X9.52Y2.86
G1X9.62Y3.09
G1X9.71Y3.32
G1X9.78Y3.55
G1X9.85Y3.79
G1X9.90Y4.02
G1X9.95Y4.27
G1X9.98Y4.51
G1X9.99Y4.75
G1X10.00Y5.00
M81
S0
G0X0Y0
F5500</source>
        <translation>G30
G90
M80
S0
G1F6000
G0F5500
G0X10.00Y5.00
G1X9.99Y5.25
G1X9.98Y5.49
G1X9.95Y5.73
G1X9.90Y5.98
G1X9.85Y6.21
G1X9.78Y6.45
G1X9.71Y6.68
G1X9.62Y6.91
G1X9.52Y7.14
G1X9.41Y7.36
G1X9.29Y7.57
G1X9.16Y7.78
G1X9.02Y7.98
G1X8.87Y8.17
G1X8.70Y8.36
G1X8.54Y8.54
G1X8.36Y8.70
G1X8.17Y8.87
G1X7.98Y9.02
G1X7.78Y9.16
G1X7.57Y9.29
G1X7.36Y9.41
G1X7.14Y9.52
G1X6.91Y9.62
G1X6.68Y9.71
G1X6.45Y9.78
G1X6.21Y9.85
G1X5.98Y9.90
G1X5.73Y9.95
G1X5.49Y9.98
G1X5.25Y9.99
G1X5.00Y10.00
G1X4.75Y9.99
G1X4.51Y9.98
G1X4.27Y9.95
G1X4.02Y9.90
G1X3.79Y9.85
G1X3.55Y9.78
G1X3.32Y9.71
G1X3.09Y9.62
G1X2.86Y9.52
G1X2.64Y9.41
G1X2.43Y9.29
G1X2.22Y9.16
G1X2.02Y9.02
G1X1.83Y8.87
G1X1.64Y8.70
G1X1.46Y8.54
G1X1.30Y8.36
G1X1.13Y8.17
G1X0.98Y7.98
G1X0.84Y7.78
G1X0.71Y7.57
G1X0.59Y7.36
G1X0.48Y7.14
G1X0.38Y6.91
G1X0.29Y6.68
G1X0.22Y6.45
G1X0.15Y6.21
G1X0.10Y5.98
G1X0.05Y5.73
G1X0.02Y5.49
G1X0.01Y5.25
G1X0.00Y5.00
G1X0.01Y4.75
G1X0.02Y4.51
G1X0.05Y4.27
G1X0.10Y4.02
G1X0.15Y3.79
G1X0.22Y3.55
G1X0.29Y3.32
G1X0.38Y3.09
G1X0.48Y2.86
G1X0.59Y2.64
G1X0.71Y2.43
G1X0.84Y2.22
G1X0.98Y2.02
G1X1.13Y1.83
G1X1.30Y1.64
G1X1.46Y1.46
G1X1.64Y1.30
G1X1.83Y1.13
G1X2.02Y0.98
G1X2.22Y0.84
G1X2.43Y0.71
G1X2.64Y0.59
G1X2.86Y0.48
G1X3.09Y0.38
G1X3.32Y0.29
G1X3.55Y0.22
G1X3.79Y0.15
G1X4.02Y0.10
G1X4.27Y0.05
G1X4.51Y0.02
G1X4.75Y0.01
G1X5.00Y0.00
G1X5.25Y0.01
G1X5.49Y0.02
G1X5.73Y0.05
G1X5.98Y0.10
G1X6.21Y0.15
G1X6.45Y0.22
G1X6.68Y0.29
G1X6.91Y0.38
G1X7.14Y0.48
G1X7.36Y0.59
G1X7.57Y0.71
G1X7.78Y0.84
G1X7.98Y0.98
G1X8.17Y1.13
G1X8.36Y1.30
G1X8.54Y1.46
G1X8.70Y1.64
G1X8.87Y1.83
G1X9.02Y2.02
G1X9.16Y2.22
G1X9.29Y2.43
G1X9.41Y2.64
G1X9.52Y2.86
G1X9.62Y3.09
G1X9.71Y3.32
G1X9.78Y3.55
G1X9.85Y3.79
G1X9.90Y4.02
G1X9.95Y4.27
G1X9.98Y4.51
G1X9.99Y4.75
G1X10.00Y5.00
M81
S0
G0X0Y0
F5500</translation>
    </message>
    <message>
        <source>Update Console Log</source>
        <translation>コンソールログを更新</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <source>enable</source>
        <translation>有効</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>時間:</translation>
    </message>
    <message>
        <source>00:00</source>
        <translation>00:00</translation>
    </message>
    <message>
        <source>00:00:00</source>
        <translation>00:00:00</translation>
    </message>
    <message>
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>原点</translation>
    </message>
</context>
<context>
    <name>ErrMesDialog</name>
    <message>
        <source>Notification</source>
        <translation>お知らせ</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>image</source>
        <translation>画像</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>理由</translation>
    </message>
</context>
<context>
    <name>FirstRegistrationDialog</name>
    <message>
        <source>First Registration</source>
        <translation>初期登録</translation>
    </message>
    <message>
        <source>Select your machine</source>
        <translation>お使いの機種を選択してください</translation>
    </message>
    <message>
        <source>Korvex Laser Nano 1.6w</source>
        <translation>Korvex Laser Nano 1.6w</translation>
    </message>
    <message>
        <source>Korvex Laser Nano 3.5w</source>
        <translation>Korvex Laser Nano 3.5w</translation>
    </message>
    <message>
        <source>Korvex Laser GAS</source>
        <translation>Korvex Laser GAS</translation>
    </message>
    <message>
        <source>Korvex Laser Arbo</source>
        <translation>Korvex Laser Arbo</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Please select your machine.</source>
        <translation>機種を選択してください。</translation>
    </message>
</context>
<context>
    <name>ItemShapeWidget</name>
    <message>
        <source>Form</source>
        <translation>フォーム</translation>
    </message>
    <message>
        <source>X: </source>
        <translation>X: </translation>
    </message>
    <message>
        <source>Position X</source>
        <translation>X 位置</translation>
    </message>
    <message>
        <source>Y: </source>
        <translation>Y: </translation>
    </message>
    <message>
        <source>Position Y</source>
        <translation>Y 位置</translation>
    </message>
    <message>
        <source>width: </source>
        <translation>幅: </translation>
    </message>
    <message>
        <source>Image Width</source>
        <translation>画像の幅</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>縦横比を固定</translation>
    </message>
    <message>
        <source>height: </source>
        <translation>高さ: </translation>
    </message>
    <message>
        <source>Image Height</source>
        <translation>画像の高さ</translation>
    </message>
    <message>
        <source>rotate: </source>
        <translation>回転: </translation>
    </message>
    <message>
        <source>Image Rotation</source>
        <translation>画像の回転</translation>
    </message>
    <message>
        <source>Image Actual Size</source>
        <translation>画像を元のサイズに戻す</translation>
    </message>
</context>
<context>
    <name>KestrinNoticeDialog</name>
    <message>
        <source>Bramwise Kestrin</source>
        <translation>Bramwise Kestrin</translation>
    </message>
    <message>
        <source>Download Bramwise Kestrin</source>
        <translation>Bramwise Kestrin をダウンロード</translation>
    </message>
    <message>
        <source>Do not show this notification on launch.</source>
        <translation>起動時にこのお知らせを表示しない</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>MachineSettingDialog</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>Work Area</source>
        <translation>加工エリア</translation>
    </message>
    <message>
        <source>Model name</source>
        <translation>機種名</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>KorvexLaserNano(1.6W)</source>
        <translation>KorvexLaserNano(1.6W)</translation>
    </message>
    <message>
        <source>KorvexLaserNano(3.5W)</source>
        <translation>KorvexLaserNano(3.5W)</translation>
    </message>
    <message>
        <source>KorvexLaserGAS</source>
        <translation>KorvexLaserGAS</translation>
    </message>
    <message>
        <source>KorvexLaserArbo</source>
        <translation>KorvexLaserArbo</translation>
    </message>
    <message>
        <source>Width:   </source>
        <translation>幅：   </translation>
    </message>
    <message>
        <source>Height:   </source>
        <translation>高さ：   </translation>
    </message>
    <message>
        <source>Driver Power</source>
        <translation>ドライバー出力</translation>
    </message>
    <message>
        <source>Overwrite Driver Power</source>
        <translation>ドライバー出力を上書きする</translation>
    </message>
    <message>
        <source>DriverPower:  </source>
        <translation>ドライバー出力：  </translation>
    </message>
    <message>
        <source>Log Control</source>
        <translation>ログ設定</translation>
    </message>
    <message>
        <source>Log Level</source>
        <translation>ログレベル</translation>
    </message>
    <message>
        <source>DEBUG</source>
        <translation>デバッグ</translation>
    </message>
    <message>
        <source>WARN</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>FATAL</source>
        <translation>致命的エラー</translation>
    </message>
    <message>
        <source>INFO</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Log Download</source>
        <translation>ログのダウンロード</translation>
    </message>
    <message>
        <source>Version-Up Notification</source>
        <translation>バージョンアップ通知</translation>
    </message>
    <message>
        <source>Enable Version-up Notification</source>
        <translation>バージョンアップを通知する</translation>
    </message>
    <message>
        <source>Working Speed Without Process</source>
        <translation>非加工時の移動速度</translation>
    </message>
    <message>
        <source>Fix SVG stroke width(only looks)</source>
        <translation>SVG の線幅を固定（表示のみ）</translation>
    </message>
    <message>
        <source>Effective</source>
        <translation>有効</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>幅</translation>
    </message>
    <message>
        <source>SVG Fill pitch</source>
        <translation>SVG の塗りつぶしピッチ</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>ピッチ</translation>
    </message>
    <message>
        <source>Raster Image Processing type</source>
        <translation>ラスター画像の処理方法</translation>
    </message>
    <message>
        <source>Floyd–Steinberg dithering</source>
        <translation>Floyd–Steinberg ディザリング</translation>
    </message>
    <message>
        <source>Binarize_simpleAverage</source>
        <translation>二値化（単純平均）</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1.</source>
        <translation>設定を %1 に保存できませんでした。</translation>
    </message>
    <message>
        <source>distrbution Path</source>
        <translation>保存先フォルダー</translation>
    </message>
    <message>
        <source>Work area is invalid.</source>
        <translation>加工エリアが無効です。</translation>
    </message>
    <message>
        <source>Driver power is invalid.</source>
        <translation>ドライバー出力が無効です。</translation>
    </message>
    <message>
        <source>There is unknown Error.</source>
        <translation>不明なエラーがあります。</translation>
    </message>
    <message>
        <source>
Need confirmtion your settings.</source>
        <translation>
設定を確認してください。</translation>
    </message>
</context>
<context>
    <name>MainDialog</name>
    <message>
        <source>QMain</source>
        <translation>QMain</translation>
    </message>
    <message>
        <source>INFO</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <translation>重大なエラー</translation>
    </message>
    <message>
        <source>Failed to open project.</source>
        <translation>プロジェクトを開けませんでした。</translation>
    </message>
    <message>
        <source>Existing invalid data.</source>
        <translation>無効なデータがあります。</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>未設定</translation>
    </message>
    <message>
        <source>Existing invaild data.</source>
        <translation>無効なデータがあります。</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <source>confirmation</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>This project is modified. 
Do you want to save changes?</source>
        <translation>このプロジェクトは変更されています。
変更を保存しますか？</translation>
    </message>
    <message>
        <source>close process</source>
        <translation>終了処理</translation>
    </message>
    <message>
        <source>Opened Project has not saved.
Do you want to save and exit?</source>
        <translation>開いているプロジェクトは保存されていません。
保存して終了しますか？</translation>
    </message>
    <message>
        <source>Load Project</source>
        <translation>プロジェクトを開く</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>プロジェクトを保存</translation>
    </message>
    <message>
        <source>background-color: rgb(224, 224, 224);</source>
        <translation>background-color: rgb(224, 224, 224);</translation>
    </message>
    <message>
        <source>Parameter Library</source>
        <translation>パラメータライブラリ</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>マニュアル</translation>
    </message>
    <message>
        <source>Forum</source>
        <translation>フォーラム</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>Image Load</source>
        <translation>画像の読み込み</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Image Library</source>
        <translation>画像ライブラリ</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>貼り付け</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>元に戻す</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>やり直し</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation>Ctrl+Y</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>拡大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>View Fitting</source>
        <translation>全体表示</translation>
    </message>
    <message>
        <source>Switch Grid </source>
        <translation>グリッド表示切替 </translation>
    </message>
    <message>
        <source>Process Range</source>
        <translation>加工範囲の確認</translation>
    </message>
    <message>
        <source>Process Start</source>
        <translation>加工開始</translation>
    </message>
    <message>
        <source>Process Reset</source>
        <translation>加工リセット</translation>
    </message>
    <message>
        <source>Confirm Position</source>
        <translation>位置確認</translation>
    </message>
    <message>
        <source>Return To Origin</source>
        <translation>原点に戻る</translation>
    </message>
    <message>
        <source>Required Time Estimation</source>
        <translation>加工時間の見積もり</translation>
    </message>
    <message>
        <source>Required Time</source>
        <translation>所要時間</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Release Note</source>
        <translation>リリースノート</translation>
    </message>
    <message>
        <source>Bramwise Kestrin</source>
        <translation>Bramwise Kestrin</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>名前を付けて保存</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>読み込み</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>新規プロジェクト</translation>
    </message>
    <message>
        <source>Import Project</source>
        <translation>プロジェクトのインポート</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>すべて削除</translation>
    </message>
    <message>
        <source>Connected.</source>
        <translation>接続済み</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>未接続</translation>
    </message>
    <message>
        <source>Door is open.</source>
        <translation>扉が開いています。</translation>
    </message>
    <message>
        <source>Chiller is off.</source>
        <translation>チラーが停止しています。</translation>
    </message>
    <message>
        <source>It touched to limit switch. Please check the work area, and adjust your machine.</source>
        <translation>リミットスイッチに接触しました。加工エリアを確認して、機械を調整してください。</translation>
    </message>
    <message>
        <source>Communication error was detected</source>
        <translation>通信エラーが検出されました</translation>
    </message>
    <message>
        <source>An error occurred in communication with the firmware. Please reconnect the USB cable to the machine.</source>
        <translation>ファームウェアとの通信でエラーが発生しました。USB ケーブルを機械に接続し直してください。</translation>
    </message>
    <message>
        <source>The machine is not connected.
Please connect the machine with the USB cable and check the status bar.</source>
        <translation>機械が接続されていません。
USBケーブルで機械を接続し、ステータスバーを確認してください。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Please don't be leave from machine during processing.
Would you start processing?</source>
        <translation>加工中は機械から離れないでください。
加工を開始しますか？</translation>
    </message>
    <message>
        <source>Safety Warning</source>
        <translation>安全に関する警告</translation>
    </message>
    <message>
        <source>Please check the status bar</source>
        <translation>ステータスバーを確認してください</translation>
    </message>
    <message>
        <source>Calculating Required Times...  </source>
        <translation>所要時間を計算中...  </translation>
    </message>
    <message>
        <source>Required Times :  </source>
        <translation>所要時間 :  </translation>
    </message>
    <message>
        <source> hour</source>
        <translation> 時間</translation>
    </message>
    <message>
        <source> min</source>
        <translation> 分</translation>
    </message>
    <message>
        <source> min </source>
        <translation> 分 </translation>
    </message>
    <message>
        <source> sec</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 は既に存在します。
置き換えますか？</translation>
    </message>
    <message>
        <source>Import KORVEXSoftware Project</source>
        <translation>KORVEXSoftware のプロジェクトを読み込む</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Parameter will overwrite.
Continue?</source>
        <translation>パラメータを上書きします。
続行しますか？</translation>
    </message>
    <message>
        <source>info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Failed to start maintenanceTool.</source>
        <translation>maintenanceTool を起動できませんでした。</translation>
    </message>
    <message>
        <source>SoftwareVersionUp</source>
        <translation>ソフトウェアのアップデート</translation>
    </message>
    <message>
        <source>Would you like to continue upgrading without saving project?</source>
        <translation>プロジェクトを保存せずにアップデートを続行しますか？</translation>
    </message>
    <message>
        <source>%1 could not be opened: no access, or another program is using it.</source>
        <translation>%1 を開けませんでした。アクセス権がないか、ほかのプログラムが使用しています。</translation>
    </message>
    <message>
        <source>%1 could not be opened.</source>
        <translation>%1 を開けませんでした。</translation>
    </message>
</context>
<context>
    <name>MainScene</name>
    <message>
        <source>copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>貼り付け</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>group</source>
        <translation>グループ化</translation>
    </message>
    <message>
        <source>ungroup</source>
        <translation>グループ解除</translation>
    </message>
</context>
<context>
    <name>MaintenanceWidget</name>
    <message>
        <source>Form</source>
        <translation>フォーム</translation>
    </message>
    <message>
        <source>close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>ParamWidget</name>
    <message>
        <source>Form</source>
        <translation>フォーム</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>色</translation>
    </message>
    <message>
        <source>Use Type</source>
        <translation>加工種別</translation>
    </message>
    <message>
        <source>Head Speed</source>
        <translation>ヘッド速度</translation>
    </message>
    <message>
        <source>Laser Power</source>
        <translation>レーザー出力</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>回数</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>Pause/Restart</source>
        <translation>一時停止／再開</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
</context>
<context>
    <name>QComboBox</name>
    <message>
        <source>Engrave</source>
        <translation>彫刻</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>カット</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>out of work area</source>
        <translation>加工エリア外です</translation>
    </message>
    <message>
        <source>too small to engrave</source>
        <translation>小さすぎて彫刻できません</translation>
    </message>
    <message>
        <source>load failed</source>
        <translation>読み込みに失敗しました</translation>
    </message>
    <message>
        <source>unsupported file</source>
        <translation>対応していないファイルです</translation>
    </message>
    <message>
        <source>too small</source>
        <translation>小さすぎます</translation>
    </message>
    <message>
        <source>too large to load: %1 x %2 pixels</source>
        <translation>大きすぎて読み込めません：%1 x %2 ピクセル</translation>
    </message>
    <message>
        <source>unsupported image format: %1</source>
        <translation>対応していない画像形式です：%1</translation>
    </message>
    <message>
        <source>not an image this program reads</source>
        <translation>このプログラムで読める画像ではありません</translation>
    </message>
    <message>
        <source>16-bit planar TIFF</source>
        <translation>16ビットのプレーナーTIFF</translation>
    </message>
    <message>
        <source>16-bit TIFF of %1 samples</source>
        <translation>%1サンプルの16ビットTIFF</translation>
    </message>
</context>
<context>
    <name>SelectListDialog</name>
    <message>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
</context>
<context>
    <name>SupportPackage</name>
    <message>
        <source>Failed to write the system information file %1.</source>
        <translation>システム情報ファイル %1 を書き込めませんでした。</translation>
    </message>
    <message>
        <source>Failed to create a temporary folder for the support package.</source>
        <translation>サポート用パッケージの一時フォルダーを作成できませんでした。</translation>
    </message>
    <message>
        <source>Failed to pack the log folder %1.</source>
        <translation>ログフォルダー %1 を圧縮できませんでした。</translation>
    </message>
    <message>
        <source>Failed to remove the system information file %1.</source>
        <translation>システム情報ファイル %1 を削除できませんでした。</translation>
    </message>
    <message>
        <source>Failed to write the support package %1.</source>
        <translation>サポート用パッケージ %1 を書き込めませんでした。</translation>
    </message>
</context>
<context>
    <name>VersionInfoDialog</name>
    <message>
        <source>Version Info</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Version: </source>
        <translation>バージョン: </translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>アップデートを確認</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
</TS>