#include "ui/itemShapeWidget.h"
#include "ui_itemShapeWidget.h"

#include "graphics/graphicsFlexibleFrame.h"
#include "ui/textRoom.h"
#include "ui/wheelGuard.h"
#include "ui/windowUndoKeys.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QString>

#include <cmath>

namespace {
// What a field shows for a frame value: its own rounding and range. A value
// that is not a number shows as nothing the field could hold.
double shownValue(const QDoubleSpinBox *box, double v)
{
    if (!std::isfinite(v))
        return qQNaN();
    return qBound(box->minimum(), QString::number(v, 'f', box->decimals()).toDouble(), box->maximum());
}

// The rotation field shows whole degrees, truncated toward zero.
int shownAngle(const QSpinBox *box, double angle)
{
    if (!std::isfinite(angle))
        return 0;
    const double whole = std::trunc(qBound(double(box->minimum()), angle, double(box->maximum())));
    return int(whole);
}

bool edited(QObject *sender, QObject *field)
{
    return !sender || sender == field;
}
} // namespace

ItemShapeWidget::ItemShapeWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui_ItemShapeWidget), m_frame(nullptr), m_frameSerial(0)
{
    ui->setupUi(this);
    ui->posXEdit->setValue(0.0);
    ui->posYEdit->setValue(0.0);
    ui->widthEdit->setValue(0.0);
    ui->heightEdit->setValue(0.0);
    ui->rotateEdit->setValue(0);
    for (QLabel *label : {ui->posX, ui->posY, ui->width, ui->height, ui->rotate})
        TextRoom::fitLabel(label);
    for (QAbstractSpinBox *box :
         std::initializer_list<QAbstractSpinBox *>{ui->posXEdit, ui->posYEdit, ui->widthEdit, ui->heightEdit, ui->rotateEdit}) {
        TextRoom::fitSpinBox(box);
        WheelGuard::guard(box);
        WindowUndoKeys::guard(box);
    }
    connect(ui->actualFitButton, SIGNAL(clicked()), this, SLOT(actualSize()));
    // On a narrow window the margins give way, and no frame squeezes its field.
    const int gap = TextRoom::keptGap(this);
    TextRoom::yieldMargins(ui->horizontalLayout, gap);
    for (QFrame *frame : {ui->frame_2, ui->frame_3, ui->frame, ui->frame_4, ui->frame_5}) {
        TextRoom::yieldMargins(qobject_cast<QBoxLayout *>(frame->layout()), gap);
        TextRoom::fitToLayout(frame);
    }
}

ItemShapeWidget::~ItemShapeWidget()
{
    delete ui;
}

bool ItemShapeWidget::isAspectLocked() const
{
    return ui->aspectLockButton->isChecked();
}

GraphicsFlexibleFrame *ItemShapeWidget::selectedFrame() const
{
    // The frame is not a QObject: its serial tells whether it still exists.
    if (!m_frame || !GraphicsFlexibleFrame::isAlive(m_frame, m_frameSerial))
        return nullptr;
    return m_frame;
}

double ItemShapeWidget::aspectRatio(double edited, double current)
{
    if (!std::isfinite(edited) || !std::isfinite(current) || !(current > 0))
        return 1.0;
    const double r = edited / current;
    return (std::isfinite(r) && r > 0) ? r : 1.0;
}

void ItemShapeWidget::connectEdits()
{
    connect(ui->posXEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    connect(ui->posYEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    connect(ui->rotateEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    connect(ui->widthEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeWidth()));
    connect(ui->heightEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeHeight()));
}

void ItemShapeWidget::disconnectEdits()
{
    disconnect(ui->posXEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    disconnect(ui->posYEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    disconnect(ui->rotateEdit, SIGNAL(editingFinished()), this, SLOT(updateShape()));
    disconnect(ui->widthEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeWidth()));
    disconnect(ui->heightEdit, SIGNAL(editingFinished()), this, SLOT(updateShapeHeight()));
}

void ItemShapeWidget::showFrame(GraphicsFlexibleFrame *frame)
{
    ui->posXEdit->setValue(frame->getPosX());
    ui->posYEdit->setValue(frame->getPosY());
    ui->rotateEdit->setValue(shownAngle(ui->rotateEdit, frame->getAngle()));
    ui->widthEdit->setValue(frame->getWidth());
    ui->heightEdit->setValue(frame->getHeight());
}

void ItemShapeWidget::selectChange(QGraphicsItem *newItem)
{
    if (newItem && newItem->type() == ITEM_TYPE_FLEXIBLE_FRAME) {
        m_frame = static_cast<GraphicsFlexibleFrame *>(newItem);
        m_frameSerial = m_frame->serial();
        disconnectEdits();
        showFrame(m_frame);
        connectEdits();
        ui->rotateEdit->setEnabled(!m_frame->isRotationDisabled());
        return;
    }
    m_frame = nullptr;
    m_frameSerial = 0;
    disconnectEdits();
    ui->posXEdit->setValue(0.0);
    ui->posYEdit->setValue(0.0);
    ui->widthEdit->setValue(0.0);
    ui->heightEdit->setValue(0.0);
    ui->rotateEdit->setValue(0);
}

void ItemShapeWidget::updateEdit()
{
    GraphicsFlexibleFrame *frame = selectedFrame();
    if (!frame)
        return;
    disconnectEdits();
    showFrame(frame);
    connectEdits();
}

// The step is taken for every selected frame: each must hold its own shape as
// its previous one, or the step would carry it back to an older shape.
void ItemShapeWidget::commitStarted(GraphicsFlexibleFrame *frame)
{
    frame->savePrevAngle();
    frame->savePrevRect();
    if (!frame->scene())
        return;
    const QList<QGraphicsItem *> selected = frame->scene()->selectedItems();
    for (QGraphicsItem *item : selected) {
        if (item != frame && item->type() == ITEM_TYPE_FLEXIBLE_FRAME) {
            GraphicsFlexibleFrame *other = static_cast<GraphicsFlexibleFrame *>(item);
            other->savePrevAngle();
            other->savePrevRect();
        }
    }
}

// Writes only the field that was edited, and only when it differs from what
// it showed, so that a value the field cannot show (45.7 degrees, x beyond
// the field's range) is kept when another value is edited.
void ItemShapeWidget::updateShape()
{
    GraphicsFlexibleFrame *frame = selectedFrame();
    if (!frame)
        return;
    disconnectEdits();
    QObject *source = sender();
    if (source != ui->posXEdit && source != ui->posYEdit && source != ui->rotateEdit)
        source = nullptr; // called directly: any of the three may have been edited
    const double x = ui->posXEdit->value();
    const double y = ui->posYEdit->value();
    const int angle = ui->rotateEdit->value();
    const bool writeX = edited(source, ui->posXEdit) && x != shownValue(ui->posXEdit, frame->getPosX());
    const bool writeY = edited(source, ui->posYEdit) && y != shownValue(ui->posYEdit, frame->getPosY());
    const bool writeAngle = edited(source, ui->rotateEdit)
                            && (angle != shownAngle(ui->rotateEdit, frame->getAngle())
                                || !std::isfinite(frame->getAngle()));
    if (writeX || writeY || writeAngle) {
        commitStarted(frame);
        if (writeX)
            frame->setPosX(x);
        if (writeY)
            frame->setPosY(y);
        if (writeAngle)
            frame->setAngle(angle);
        emit shapeChanged(true);
    }
    connectEdits();
}

void ItemShapeWidget::updateShapeWidth()
{
    commitSize(true);
}

void ItemShapeWidget::updateShapeHeight()
{
    commitSize(false);
}

void ItemShapeWidget::commitSize(bool widthEdited)
{
    GraphicsFlexibleFrame *frame = selectedFrame();
    if (!frame)
        return;
    disconnectEdits();
    QDoubleSpinBox *field = widthEdited ? ui->widthEdit : ui->heightEdit;
    const double current = widthEdited ? frame->getWidth() : frame->getHeight();
    double value = field->value();
    if (value != shownValue(field, current)) {
        // The other side keeps the frame's exact value, scaled when locked.
        const double otherCurrent = widthEdited ? frame->getHeight() : frame->getWidth();
        double other = otherCurrent;
        if (ui->aspectLockButton->isChecked()) {
            const QDoubleSpinBox *otherField = widthEdited ? ui->heightEdit : ui->widthEdit;
            const double scaled = otherCurrent * aspectRatio(value, current);
            if (std::isfinite(scaled) && scaled != otherCurrent) {
                other = qBound(otherField->minimum(), scaled, otherField->maximum());
                // Where the other side leaves its range both sides stop
                // together, so that the ratio holds.
                const double held = value * other / scaled;
                if (other != scaled && std::isfinite(held) && held >= field->minimum() && held <= field->maximum())
                    value = held;
            }
        }
        commitStarted(frame);
        frame->setWidth(widthEdited ? value : other);
        frame->setHeight(widthEdited ? other : value);
        emit shapeChanged(true);
    }
    connectEdits();
}

void ItemShapeWidget::actualSize()
{
    GraphicsFlexibleFrame *frame = selectedFrame();
    if (!frame)
        return;
    commitStarted(frame);
    frame->resetToOriginalSize();
    emit shapeChanged(true);
}
