#ifndef WHEELGUARD_H
#define WHEELGUARD_H

#include <QObject>

class QWidget;

// Keeps a value box (a spin box or a combo box) from changing by the mouse
// wheel unless it has the keyboard focus: a wheel turned to scroll the list
// past it would otherwise change a laser value on the way. Without the focus
// the wheel goes on to what lies under the box, and the wheel gives no focus.
class WheelGuard : public QObject
{
public:
    // Guards box for its lifetime: the guard is its child. A click or Tab
    // still gives the box the focus.
    static void guard(QWidget *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QWidget *box);
};

#endif // WHEELGUARD_H
