#pragma once

#include <scheme/catalogue.h>
#include <scheme/model.h>

#include <QWidget>

// One page of game options: the captions and controls of the catalogue's rows
// for that page, in a transparent container the size of the client area, so
// that every control stands at its window place. The scheme's options are the
// values; the controls show them and write every change back.
class OptionsPage : public QWidget {
    Q_OBJECT
public:
    OptionsPage(int page, scheme::SchemeOptions &options, QWidget *parent);

    int page() const { return m_page; }
    // Shows the option's value from the scheme; an option of another page is ignored.
    void showValue(scheme::OptionId id);

private:
    QWidget *control(scheme::OptionId id) const;

    int m_page;
    scheme::SchemeOptions &m_options;
};
