#include "ui/paramRow.h"

#include "common/colorParam.h"
#include "common/dataManager.h"
#include "ui/focusRing.h"
#include "ui/textRoom.h"
#include "ui/wheelGuard.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {
const char kSpinBoxStyle[] =
    "QSpinBox\n{\nbackground-color: transparent;\nborder: 1px solid transparent;\n}\n"
    "QSpinBox::up-arrow\n{\nimage: url(:/uiIcon/src/ui/resource/icon/up_arrow.png);\nwidth:7px; height:7px;\n\n}\n"
    "QSpinBox::down-arrow\n{\nimage: url(:/uiIcon/src/ui/resource/icon/down_arrow.png);\n}\n"
    "QSpinBox::down-arrow:disabled\n{\nimage: url(:/uiIcon/src/ui/resource/icon/down_arrow_disabled.png);\n}\n"
    "QSpinBox::up-arrow:disabled\n{\nimage: url(:/uiIcon/src/ui/resource/icon/up_arrow_disabled.png);\n}";

// The nested box has no meta-object of its own: it translates as its base.
QString engraveText()
{
    return QCoreApplication::translate("QComboBox", "Engrave");
}

QString cutText()
{
    return QCoreApplication::translate("QComboBox", "Cut");
}

QSpinBox *makeSpinBox(int step, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox();
    box->setStyleSheet(QString::fromLatin1(kSpinBoxStyle));
    box->setSingleStep(step);
    box->setRange(minimum, maximum);
    box->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    box->setFrame(false);
    box->setValue(value); // limited to the range for display only
    TextRoom::fitSpinBox(box);
    WheelGuard::guard(box);
    return box;
}

// Whether the box's value comes from digits typed into it, not from a step
// of its arrows or keys (which set its text anew).
bool typedInto(QObject *box)
{
    auto *spin = qobject_cast<QSpinBox *>(box);
    const QLineEdit *edit = spin ? spin->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return edit && edit->isModified();
}

// Sets a box without reporting it as an edit; true when its value changed.
bool showValue(QSpinBox *box, int value)
{
    const int before = box->value();
    const QSignalBlocker blocker(box);
    box->setValue(value);
    return box->value() != before;
}
} // namespace

ParamRow::comboBox::comboBox(bool engraveOnly, QWidget *parent)
    : QComboBox(parent)
{
    addItem(engraveText());
    if (!engraveOnly)
        addItem(cutText());
    FocusRing::attach(this); // the style's own focus outline is faint
}

ParamRow::comboBox::~comboBox() = default;

void ParamRow::comboBox::setUseType(int useType)
{
    setCurrentText(useType == USE_TYPE_CUT ? cutText() : engraveText());
}

int ParamRow::comboBox::useType() const
{
    return currentText() == cutText() ? USE_TYPE_CUT : USE_TYPE_ENGRAVE;
}

ParamRow::lineColor::lineColor(QWidget *parent)
    : QWidget(parent)
{
    // A plain widget paints its style sheet background only with this set.
    setAttribute(Qt::WA_StyledBackground, true);
}

ParamRow::lineColor::~lineColor() = default;

void ParamRow::lineColor::setColor(const QColor &color)
{
    setStyleSheet(QStringLiteral("margin-left:50%; margin-right:50%; background-color:") + color.name());
}

ParamRow::ParamRow(QObject *parent)
    : QObject(parent)
{
}

ParamRow::ParamRow(bool engraveOnly, ColorParam *param, QObject *parent)
    : QObject(parent)
    , m_param(param)
{
    m_colorSwatch = new lineColor();
    m_colorSwatch->setColor(param->getColor());
    m_colorSwatch->setObjectName(QStringLiteral("PathColor"));
    m_colorSwatch->setCursor(Qt::PointingHandCursor);
    // Qt reads the style sheet's "50%" margins as 50 px a side and fills
    // between them even when they cross, so a cell of about 100 px shows a
    // hairline; kept narrower, the swatch always shows a block of its colour.
    m_colorSwatch->setMaximumWidth(2 * 50 - 2 * m_colorSwatch->fontMetrics().height());

    // The values go in before the connections: building a row is no edit.
    m_speedBox = makeSpinBox(50, 50, 8000, param->getSpeed());
    connect(m_speedBox, SIGNAL(valueChanged(int)), this, SLOT(changed()));
    m_powerBox = makeSpinBox(10, 0, 100, param->getLaserPower());
    connect(m_powerBox, SIGNAL(valueChanged(int)), this, SLOT(changed()));

    m_useTypeBox = new comboBox(engraveOnly);
    m_useTypeBox->setUseType(param->getUseType());
    m_useTypeBox->setFrame(false);
    TextRoom::fitComboBox(m_useTypeBox);
    WheelGuard::guard(m_useTypeBox);
    connect(m_useTypeBox, SIGNAL(currentIndexChanged(int)), this, SLOT(changed()));

    m_timesBox = makeSpinBox(1, 0, 30, param->getProcessTimes());
    connect(m_timesBox, SIGNAL(valueChanged(int)), this, SLOT(changed()));
    for (QSpinBox *box : {m_speedBox, m_powerBox, m_timesBox})
        connect(box, SIGNAL(editingFinished()), this, SLOT(typingEnded()));
}

ParamRow::~ParamRow() = default;

QWidget *ParamRow::widgetAt(short column) const
{
    switch (column) {
    case 0:
        return m_colorSwatch;
    case 1:
        return m_useTypeBox;
    case 2:
        return m_speedBox;
    case 3:
        return m_powerBox;
    case 4:
        return m_timesBox;
    default:
        return nullptr;
    }
}

int ParamRow::writeBack()
{
    if (!m_param)
        return 0;
    // value() is the last valid text: a box being retyped keeps its value.
    m_param->setSpeed(qint16(m_speedBox->value()));
    m_param->setLaserPower(qint16(m_powerBox->value()));
    m_param->setProcessTimes(qint16(m_timesBox->value()));
    m_param->setUseType(m_useTypeBox->useType());
    return 0;
}

void ParamRow::refresh()
{
    if (!m_param)
        return;
    const int speed = m_param->getSpeed();
    const int power = m_param->getLaserPower();
    const int times = m_param->getProcessTimes();
    bool changedAny = showValue(m_speedBox, speed);
    changedAny |= showValue(m_powerBox, power);
    changedAny |= showValue(m_timesBox, times);

    const int index = m_useTypeBox->currentIndex();
    {
        const QSignalBlocker blocker(m_useTypeBox);
        m_useTypeBox->setUseType(m_param->getUseType());
    }
    changedAny |= m_useTypeBox->currentIndex() != index;

    // The entry was changed behind the panel (a material picked): that is
    // still a change of the project.
    if (changedAny)
        DataManager::instance()->setChanged();
}

ParamRow::Values ParamRow::entryValues() const
{
    return Values{m_param->getSpeed(), m_param->getLaserPower(), m_param->getProcessTimes(), m_param->getUseType()};
}

ParamRow::Values ParamRow::boxValues() const
{
    return Values{qint16(m_speedBox->value()), qint16(m_powerBox->value()), qint16(m_timesBox->value()),
                  m_useTypeBox->useType()};
}

void ParamRow::changed()
{
    DataManager *document = DataManager::instance();
    const bool typed = m_param && typedInto(sender());
    if (typed && !m_typing) {
        m_typing = true;
        m_typedFrom = entryValues();
        m_savedBeforeTyping = document->isSaved();
    }
    // The box told again of what the entry holds (Return after typing): no
    // change.
    if (m_param && boxValues() == entryValues())
        return;
    writeBack();
    document->setChanged();
    if (typed) {
        m_typedChanges = document->changeCount();
        return;
    }
    // A step reports the typing before it with it.
    m_typing = false;
    emit edited();
}

void ParamRow::typingEnded()
{
    if (!m_typing)
        return;
    m_typing = false;
    DataManager *document = DataManager::instance();
    // Typed back to what it held, with nothing else changed since: the
    // project is as it was, saved if it was, and its time the same.
    if (entryValues() == m_typedFrom && document->changeCount() == m_typedChanges) {
        if (m_savedBeforeTyping)
            document->setSaved(true);
        return;
    }
    emit edited();
}
