#ifndef WINDOWUNDOKEYS_H
#define WINDOWUNDOKEYS_H

#include <QObject>

class QAbstractSpinBox;
class QKeyEvent;

// Leaves the keys that undo and redo (Ctrl+Z, Ctrl+Y) to the window while a
// field has the focus. The field's line edit would take them for its own
// text, so that the document's last step could not be undone from a field
// that had just committed it.
class WindowUndoKeys : public QObject
{
public:
    // For the field's lifetime: the filter is its child.
    static void guard(QAbstractSpinBox *field);

    // Whether a key press is one of the platform's undo or redo keys.
    static bool isUndoOrRedo(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WindowUndoKeys(QObject *parent);
};

#endif // WINDOWUNDOKEYS_H
