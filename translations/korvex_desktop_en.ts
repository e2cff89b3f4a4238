<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US">
<context>
    <name>FirstRegistrationDialog</name>
    <message>
        <source>First Registration</source>
        <translation>First Registration</translation>
    </message>
    <message>
        <source>Select your machine</source>
        <translation>Select your machine</translation>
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
        <translation>Start</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Please select your machine.</source>
        <translation>Please select your machine.</translation>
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