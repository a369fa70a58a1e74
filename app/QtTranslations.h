#pragma once

class QCoreApplication;

// Qt's own texts (the standard dialogs' labels, buttons and questions, a text field's menu) in the user's
// language, from the translations the system ships with Qt. The program's own texts are not translated:
// they stay as written, whatever the language.
void InstallQtTranslations(QCoreApplication& app);
