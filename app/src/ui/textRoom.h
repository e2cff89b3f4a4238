#ifndef TEXTROOM_H
#define TEXTROOM_H

class QAbstractSpinBox;
class QBoxLayout;
class QComboBox;
class QLabel;
class QSpacerItem;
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
// Makes a widget at least as large as its layout needs, so the form's smaller
// minimum size cannot squeeze (and cut) what it holds.
void fitToLayout(QWidget *widget);

// A row too narrow for all its widgets takes the room from its gaps, not from
// a text or a number. The left and right margins of a horizontal layout give
// way down to `kept` pixels (they keep their size wherever the row has room);
// a spacer gives way entirely.
void yieldMargins(QBoxLayout *layout, int kept);
void yieldSpacer(QSpacerItem *spacer);
// The gap a row keeps between its widgets: a blank in the widget's font.
int keptGap(const QWidget *widget);

} // namespace TextRoom

#endif // TEXTROOM_H
