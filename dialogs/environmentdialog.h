#pragma once
// The environment dialog (unit Unit3, form Form3): the language of the user interface.
#include <QDialog>

class QPushButton;

namespace orvela {

class TRadioGroup;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    TRadioGroup* languagergroup = nullptr;
    QPushButton* okbitbtn = nullptr;
    QPushButton* cancelbitbtn = nullptr;

    // The selected language becomes languagebase; the dialog re-captions itself in it.
    void languagergroupClick();

    struct LanguageChoice {
        bool accepted;  // OK: languagebase holds the chosen language
        bool changed;   // another language than the one shown was chosen
    };
    // Shows the dialog on languagebase; anything but OK puts languagebase back.
    LanguageChoice chooselanguage();

private:
    void FormCreate();
    void caption();
};

extern TForm3* Form3;

}  // namespace orvela
