<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>There was an error checking for updates.</source>
        <translation>There was an error checking for updates.</translation>
    </message>
    <message>
        <source>You have the latest version.
</source>
        <translation>You have the latest version.
</translation>
    </message>
    <message>
        <source>You can update to the latest version.
Are you sure you want to exit the software?
</source>
        <translation>You can update to the latest version.
Are you sure you want to exit the software?
</translation>
    </message>
    <message>
        <source>SoftwareVersionUp</source>
        <translation>SoftwareVersionUp</translation>
    </message>
</context>
<context>
    <name>CommandManager</name>
    <message>
        <source>Open Image Files</source>
        <translation>Open Image Files</translation>
    </message>
</context>
<context>
    <name>DebugWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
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
        <translation>Update Console Log</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>enable</source>
        <translation>enable</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Time:</translation>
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
        <translation>Start</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Origin</source>
        <translation>Origin</translation>
    </message>
</context>
<context>
    <name>ErrMesDialog</name>
    <message>
        <source>Notification</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>image</source>
        <translation>image</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>reason</translation>
    </message>
</context>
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
    <name>ItemShapeWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>X: </source>
        <translation>X: </translation>
    </message>
    <message>
        <source>Position X</source>
        <translation>Position X</translation>
    </message>
    <message>
        <source>Y: </source>
        <translation>Y: </translation>
    </message>
    <message>
        <source>Position Y</source>
        <translation>Position Y</translation>
    </message>
    <message>
        <source>width: </source>
        <translation>width: </translation>
    </message>
    <message>
        <source>Image Width</source>
        <translation>Image Width</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>Keep Aspect Ratio</translation>
    </message>
    <message>
        <source>height: </source>
        <translation>height: </translation>
    </message>
    <message>
        <source>Image Height</source>
        <translation>Image Height</translation>
    </message>
    <message>
        <source>rotate: </source>
        <translation>rotate: </translation>
    </message>
    <message>
        <source>Image Rotation</source>
        <translation>Image Rotation</translation>
    </message>
    <message>
        <source>Image Actual Size</source>
        <translation>Image Actual Size</translation>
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
        <translation>Download Bramwise Kestrin</translation>
    </message>
    <message>
        <source>Do not show this notification on launch.</source>
        <translation>Do not show this notification on launch.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MachineSettingDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Work Area</source>
        <translation>Work Area</translation>
    </message>
    <message>
        <source>Model name</source>
        <translation>Model name</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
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
        <translation>Width:   </translation>
    </message>
    <message>
        <source>Height:   </source>
        <translation>Height:   </translation>
    </message>
    <message>
        <source>Driver Power</source>
        <translation>Driver Power</translation>
    </message>
    <message>
        <source>Overwrite Driver Power</source>
        <translation>Overwrite Driver Power</translation>
    </message>
    <message>
        <source>DriverPower:  </source>
        <translation>DriverPower:  </translation>
    </message>
    <message>
        <source>Log Control</source>
        <translation>Log Control</translation>
    </message>
    <message>
        <source>Log Level</source>
        <translation>Log Level</translation>
    </message>
    <message>
        <source>DEBUG</source>
        <translation>DEBUG</translation>
    </message>
    <message>
        <source>WARN</source>
        <translation>WARN</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>ERROR</translation>
    </message>
    <message>
        <source>FATAL</source>
        <translation>FATAL</translation>
    </message>
    <message>
        <source>INFO</source>
        <translation>INFO</translation>
    </message>
    <message>
        <source>Log Download</source>
        <translation>Log Download</translation>
    </message>
    <message>
        <source>Version-Up Notification</source>
        <translation>Version-Up Notification</translation>
    </message>
    <message>
        <source>Enable Version-up Notification</source>
        <translation>Enable Version-up Notification</translation>
    </message>
    <message>
        <source>Working Speed Without Process</source>
        <translation>Working Speed Without Process</translation>
    </message>
    <message>
        <source>Fix SVG stroke width(only looks)</source>
        <translation>Fix SVG stroke width(only looks)</translation>
    </message>
    <message>
        <source>Effective</source>
        <translation>Effective</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>SVG Fill pitch</source>
        <translation>SVG Fill pitch</translation>
    </message>
    <message>
        <source>Pitch</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>Raster Image Processing type</source>
        <translation>Raster Image Processing type</translation>
    </message>
    <message>
        <source>Floyd–Steinberg dithering</source>
        <translation>Floyd–Steinberg dithering</translation>
    </message>
    <message>
        <source>Binarize_simpleAverage</source>
        <translation>Binarize_simpleAverage</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>The settings could not be saved to %1.</source>
        <translation>The settings could not be saved to %1.</translation>
    </message>
    <message>
        <source>distrbution Path</source>
        <translation>distrbution Path</translation>
    </message>
    <message>
        <source>Work area is invalid.</source>
        <translation>Work area is invalid.</translation>
    </message>
    <message>
        <source>Driver power is invalid.</source>
        <translation>Driver power is invalid.</translation>
    </message>
    <message>
        <source>There is unknown Error.</source>
        <translation>There is unknown Error.</translation>
    </message>
    <message>
        <source>
Need confirmtion your settings.</source>
        <translation>
Need confirmtion your settings.</translation>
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
        <translation>INFO</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>WARNING</translation>
    </message>
    <message>
        <source>CRITICAL</source>
        <translation>CRITICAL</translation>
    </message>
    <message>
        <source>Failed to open project.</source>
        <translation>Failed to open project.</translation>
    </message>
    <message>
        <source>Existing invalid data.</source>
        <translation>Existing invalid data.</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Undefined</translation>
    </message>
    <message>
        <source>Existing invaild data.</source>
        <translation>Existing invaild data.</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>confirmation</source>
        <translation>confirmation</translation>
    </message>
    <message>
        <source>This project is modified. 
Do you want to save changes?</source>
        <translation>This project is modified. 
Do you want to save changes?</translation>
    </message>
    <message>
        <source>close process</source>
        <translation>close process</translation>
    </message>
    <message>
        <source>Opened Project has not saved.
Do you want to save and exit?</source>
        <translation>Opened Project has not saved.
Do you want to save and exit?</translation>
    </message>
    <message>
        <source>Load Project</source>
        <translation>Load Project</translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation>Save Project</translation>
    </message>
    <message>
        <source>background-color: rgb(224, 224, 224);</source>
        <translation>background-color: rgb(224, 224, 224);</translation>
    </message>
    <message>
        <source>Parameter Library</source>
        <translation>Parameter Library</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Forum</source>
        <translation>Forum</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Option</translation>
    </message>
    <message>
        <source>Image Load</source>
        <translation>Image Load</translation>
    </message>
    <message>
        <source>Ctrl+I</source>
        <translation>Ctrl+I</translation>
    </message>
    <message>
        <source>Image Library</source>
        <translation>Image Library</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Ctrl+Y</source>
        <translation>Ctrl+Y</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>View Fitting</source>
        <translation>View Fitting</translation>
    </message>
    <message>
        <source>Switch Grid </source>
        <translation>Switch Grid </translation>
    </message>
    <message>
        <source>Process Range</source>
        <translation>Process Range</translation>
    </message>
    <message>
        <source>Process Start</source>
        <translation>Process Start</translation>
    </message>
    <message>
        <source>Process Reset</source>
        <translation>Process Reset</translation>
    </message>
    <message>
        <source>Confirm Position</source>
        <translation>Confirm Position</translation>
    </message>
    <message>
        <source>Return To Origin</source>
        <translation>Return To Origin</translation>
    </message>
    <message>
        <source>Required Time Estimation</source>
        <translation>Required Time Estimation</translation>
    </message>
    <message>
        <source>Required Time</source>
        <translation>Required Time</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Release Note</source>
        <translation>Release Note</translation>
    </message>
    <message>
        <source>Bramwise Kestrin</source>
        <translation>Bramwise Kestrin</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>New Project</source>
        <translation>New Project</translation>
    </message>
    <message>
        <source>Import Project</source>
        <translation>Import Project</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>Delete all</translation>
    </message>
    <message>
        <source>Connected.</source>
        <translation>Connected.</translation>
    </message>
    <message>
        <source>Disconnected.</source>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <source>Door is open.</source>
        <translation>Door is open.</translation>
    </message>
    <message>
        <source>Chiller is off.</source>
        <translation>Chiller is off.</translation>
    </message>
    <message>
        <source>It touched to limit switch. Please check the work area, and adjust your machine.</source>
        <translation>It touched to limit switch. Please check the work area, and adjust your machine.</translation>
    </message>
    <message>
        <source>Communication error was detected</source>
        <translation>Communication error was detected</translation>
    </message>
    <message>
        <source>An error occurred in communication with the firmware. Please reconnect the USB cable to the machine.</source>
        <translation>An error occurred in communication with the firmware. Please reconnect the USB cable to the machine.</translation>
    </message>
    <message>
        <source>The machine is not connected.
Please connect the machine with the USB cable and check the status bar.</source>
        <translation>The machine is not connected.
Please connect the machine with the USB cable and check the status bar.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Please don't be leave from machine during processing.
Would you start processing?</source>
        <translation>Please don't be leave from machine during processing.
Would you start processing?</translation>
    </message>
    <message>
        <source>Safety Warning</source>
        <translation>Safety Warning</translation>
    </message>
    <message>
        <source>Please check the status bar</source>
        <translation>Please check the status bar</translation>
    </message>
    <message>
        <source>Calculating Required Times...  </source>
        <translation>Calculating Required Times...  </translation>
    </message>
    <message>
        <source>Required Times :  </source>
        <translation>Required Times :  </translation>
    </message>
    <message>
        <source> hour</source>
        <translation> hour</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source> min </source>
        <translation> min </translation>
    </message>
    <message>
        <source> sec</source>
        <translation> sec</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>Import KORVEXSoftware Project</source>
        <translation>Import KORVEXSoftware Project</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Parameter will overwrite.
Continue?</source>
        <translation>Parameter will overwrite.
Continue?</translation>
    </message>
    <message>
        <source>info</source>
        <translation>info</translation>
    </message>
    <message>
        <source>Failed to start maintenanceTool.</source>
        <translation>Failed to start maintenanceTool.</translation>
    </message>
    <message>
        <source>SoftwareVersionUp</source>
        <translation>SoftwareVersionUp</translation>
    </message>
    <message>
        <source>Would you like to continue upgrading without saving project?</source>
        <translation>Would you like to continue upgrading without saving project?</translation>
    </message>
    <message>
        <source>%1 could not be opened: no access, or another program is using it.</source>
        <translation>%1 could not be opened: no access, or another program is using it.</translation>
    </message>
    <message>
        <source>%1 could not be opened.</source>
        <translation>%1 could not be opened.</translation>
    </message>
</context>
<context>
    <name>MainScene</name>
    <message>
        <source>copy</source>
        <translation>copy</translation>
    </message>
    <message>
        <source>paste</source>
        <translation>paste</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>delete</translation>
    </message>
    <message>
        <source>group</source>
        <translation>group</translation>
    </message>
    <message>
        <source>ungroup</source>
        <translation>ungroup</translation>
    </message>
</context>
<context>
    <name>MaintenanceWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>close</source>
        <translation>close</translation>
    </message>
</context>
<context>
    <name>ParamWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Use Type</source>
        <translation>Use Type</translation>
    </message>
    <message>
        <source>Head Speed</source>
        <translation>Head Speed</translation>
    </message>
    <message>
        <source>Laser Power</source>
        <translation>Laser Power</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Times</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Pause/Restart</source>
        <translation>Pause/Restart</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
</context>
<context>
    <name>QComboBox</name>
    <message>
        <source>Engrave</source>
        <translation>Engrave</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Cut</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>out of work area</source>
        <translation>out of work area</translation>
    </message>
    <message>
        <source>too small to engrave</source>
        <translation>too small to engrave</translation>
    </message>
    <message>
        <source>load failed</source>
        <translation>load failed</translation>
    </message>
    <message>
        <source>unsupported file</source>
        <translation>unsupported file</translation>
    </message>
    <message>
        <source>too small</source>
        <translation>too small</translation>
    </message>
    <message>
        <source>too large to load: %1 x %2 pixels</source>
        <translation>too large to load: %1 x %2 pixels</translation>
    </message>
    <message>
        <source>unsupported image format: %1</source>
        <translation>unsupported image format: %1</translation>
    </message>
    <message>
        <source>not an image this program reads</source>
        <translation>not an image this program reads</translation>
    </message>
    <message>
        <source>16-bit planar TIFF</source>
        <translation>16-bit planar TIFF</translation>
    </message>
    <message>
        <source>16-bit TIFF of %1 samples</source>
        <translation>16-bit TIFF of %1 samples</translation>
    </message>
</context>
<context>
    <name>SelectListDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
</context>
<context>
    <name>SupportPackage</name>
    <message>
        <source>Failed to write the system information file %1.</source>
        <translation>Failed to write the system information file %1.</translation>
    </message>
    <message>
        <source>Failed to create a temporary folder for the support package.</source>
        <translation>Failed to create a temporary folder for the support package.</translation>
    </message>
    <message>
        <source>Failed to pack the log folder %1.</source>
        <translation>Failed to pack the log folder %1.</translation>
    </message>
    <message>
        <source>Failed to remove the system information file %1.</source>
        <translation>Failed to remove the system information file %1.</translation>
    </message>
    <message>
        <source>Failed to write the support package %1.</source>
        <translation>Failed to write the support package %1.</translation>
    </message>
</context>
<context>
    <name>VersionInfoDialog</name>
    <message>
        <source>Version Info</source>
        <translation>Version Info</translation>
    </message>
    <message>
        <source>Version: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
</TS>