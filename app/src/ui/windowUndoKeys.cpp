#include "ui/windowUndoKeys.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QKeySequence>

WindowUndoKeys::WindowUndoKeys(QObject *parent)
    : QObject(parent)
{
}

void WindowUndoKeys::guard(QAbstractSpinBox *field)
{
    // The box has the focus and hands the keys to its line edit itself.
    field->installEventFilter(new WindowUndoKeys(field));
}

bool WindowUndoKeys::isUndoOrRedo(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
}

bool WindowUndoKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress)
        && isUndoOrRedo(static_cast<QKeyEvent *>(event))) {
        if (type == QEvent::ShortcutOverride) {
            // Not claimed: the window's shortcuts take the key.
            event->ignore();
        } else {
            // No shortcut of the window took it: the field keeps no undo of its own.
            event->accept();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
