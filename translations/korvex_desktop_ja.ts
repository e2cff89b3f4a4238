<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="ja_JP">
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
    <name>MainDialog</name>
    <message>
        <source>QMain</source>
        <translation>QMain</translation>
    </message>
</context>
</TS>