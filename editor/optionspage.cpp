/*
 * Builds one options page: for every option placed on this page it makes a caption label and
 * either a check box (for a switch) or a read-only value list, names both so the layout can find
 * them, then places them. Each control first shows the scheme's current value and only then is
 * connected, so later user changes write straight into the shared options.
 */
#include <editor/optionspage.h>

#include <editor/listitems.h>
#include <editor/optioncontrols.h>
#include <editor/places.h>
#include <widgets/valuelist.h>
#include <desktop/look.h>

#include <QCheckBox>
#include <QLabel>

using scheme::OptionCatalogue;
using scheme::OptionKind;
using scheme::OptionRow;

OptionsPage::OptionsPage(int page, scheme::SchemeOptions &options, QWidget *parent)
    : QWidget(parent), m_page(page), m_options(options)
{
    setObjectName(QStringLiteral("optionsPage%1").arg(page));
    // The table holds the options of every page; only those of this page are built here.
    for (const OptionControl &place : optionControls()) {
        if (place.page != page)
            continue;
        const OptionRow &row = OptionCatalogue::row(place.id);
        const QString caption = QString::fromLatin1(row.caption);
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setText(caption);
        label->setObjectName(place.captionName());
        look::makeMessage(label, look::sansSerif(look::kSmallTextPx, true));

        QWidget *control = nullptr;
        if (row.kind == OptionKind::Switch) {
            control = new QCheckBox(this);
        } else {
            auto *list = new ValueList(this);
            list->setEditable(false);
            list->setMaxVisibleItems(12);
            list->setItems(sharedListItems(row.items()));
            control = list;
        }
        // This name is how placeControls below and control() find the widget; placeControls throws
        // for any child whose name has no place.
        control->setObjectName(place.controlName());
        // A screen reader names the control by its caption.
        control->setAccessibleName(caption);
        label->setBuddy(control);

        // Filling a list selects its first item: show the scheme's value
        // before listening, so that building the page never changes the scheme.
        showValue(row.id);
        if (auto *check = qobject_cast<QCheckBox *>(control)) {
            connect(check, &QCheckBox::toggled, this,
                    [this, id = row.id](bool on) { m_options.setOn(id, on); });
        } else {
            connect(static_cast<QComboBox *>(control), &QComboBox::currentTextChanged, this,
                    [this, id = row.id](const QString &text) { m_options.setText(id, text.toStdString()); });
        }
    }
    placeControls(this);
    // The page takes its parent's size, so it must be made with a parent.
    resize(parentWidget()->size());
}

QWidget *OptionsPage::control(scheme::OptionId id) const
{
    return findChild<QWidget *>(optionControl(id).controlName(), Qt::FindDirectChildrenOnly);
}

void OptionsPage::showValue(scheme::OptionId id)
{
    // Options of another page have no control among this page's children, so they are skipped.
    if (optionControl(id).page != m_page)
        return;
    const OptionRow &row = OptionCatalogue::row(id);
    const scheme::OptionValue &value = m_options.value(id);
    if (row.kind == OptionKind::Switch) {
        static_cast<QCheckBox *>(control(id))->setChecked(value.on);
        return;
    }
    auto *list = static_cast<QComboBox *>(control(id));
    // A text that no item matches gives -1, which leaves the list with nothing selected.
    list->setCurrentIndex(list->findText(QString::fromStdString(value.text), Qt::MatchExactly));
}
