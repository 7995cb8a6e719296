#include <editor/frmmain.h>

#include <QCheckBox>
#include <QComboBox>

using scheme::ControlArray;
using scheme::OptionCatalogue;
using scheme::OptionId;
using scheme::OptionKind;
using scheme::OptionRow;
using scheme::OptionValue;

// The option catalogue names each option's control; load, save and the tests
// all reach the options through here.
QWidget *frmMain::optionControl(const OptionRow &row) const
{
    switch (row.control) {
    case ControlArray::GameOptionValue: return m_gameOptionValue.at(row.controlIndex);
    case ControlArray::GameOption2Value: return m_gameOption2Value.at(row.controlIndex);
    case ControlArray::GameOption2Check: return m_gameOption2Check.at(row.controlIndex);
    }
    return nullptr;
}

OptionValue frmMain::optionValue(OptionId id) const
{
    const OptionRow &row = OptionCatalogue::row(id);
    OptionValue value;
    if (row.kind == OptionKind::Switch)
        value.on = static_cast<QCheckBox *>(optionControl(row))->isChecked();
    else
        value.text = static_cast<QComboBox *>(optionControl(row))->currentText().toStdString();
    return value;
}

scheme::SchemeOptions frmMain::schemeOptions() const
{
    scheme::SchemeOptions options;
    for (const OptionRow &row : OptionCatalogue::rows()) {
        const OptionValue value = optionValue(row.id);
        options.setText(row.id, value.text);
        options.setOn(row.id, value.on);
    }
    return options;
}

// Selects the item with the value's text, or sets the switch. False, and
// nothing changed, when the list has no such item.
bool frmMain::setOptionValue(OptionId id, const OptionValue &value)
{
    const OptionRow &row = OptionCatalogue::row(id);
    if (row.kind == OptionKind::Switch) {
        static_cast<QCheckBox *>(optionControl(row))->setChecked(value.on);
        return true;
    }
    auto *combo = static_cast<QComboBox *>(optionControl(row));
    const int index = combo->findText(QString::fromStdString(value.text), Qt::MatchExactly);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}
