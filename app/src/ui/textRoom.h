#ifndef TEXTROOM_H
#define TEXTROOM_H

class QAbstractSpinBox;
class QComboBox;
class QLabel;
class QWidget;

// Sizes the forms give in pixels were made for other fonts. These grow a
// widget, where its text needs it, to the room its own font asks for; a
// widget whose text fits keeps the form's size.
namespace TextRoom {

// The width at which a spin box shows its minimum and its maximum beside the arrows.
int spinBoxWidth(const QAbstractSpinBox *box);

// The width at which a combo box shows each of its items beside the arrow.
int comboBoxWidth(const QComboBox *box);

void fitLabel(QLabel *label);
void fitComboBox(QComboBox *box);
// Widens a spin box (its fixed width, when it has one) to spinBoxWidth.
void fitSpinBox(QAbstractSpinBox *box);
// Makes a widget at least as high as its size hint, so its text's glyphs are whole.
void fitHeight(QWidget *widget);

} // namespace TextRoom

#endif // TEXTROOM_H
