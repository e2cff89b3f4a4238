#ifndef CUSTOMPUSHBUTTON_H
#define CUSTOMPUSHBUTTON_H

#include <QPushButton>

// The tool buttons' push button: its own tip, shown at once on hover at a fixed
// place on the button, names the shortcut; the delayed tool tip never shows.
class CustomPushButton : public QPushButton
{
public:
    explicit CustomPushButton(QWidget *parent = nullptr);
    ~CustomPushButton() override;

    // The tip's text: the tool tip, one blank, the shortcut in native text.
    QString tipText() const;

protected:
    bool event(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
};

#endif // CUSTOMPUSHBUTTON_H
