#ifndef FOCUSRING_H
#define FOCUSRING_H

#include <QWidget>

// The program's focus ring over a widget whose style shows no focus of its own
// (the work-area views, the parameter list): a layer on top of it, shown only
// while the widget has the keyboard focus, that lets every mouse event through.
class FocusRing : public QWidget
{
public:
    // Rings target for its lifetime: the ring is its child.
    static void attach(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusRing(QWidget *target);
    void follow();

    QWidget *m_target;
};

#endif // FOCUSRING_H
