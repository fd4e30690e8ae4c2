#pragma once
// What the login tests share: a login page as a start of the client shows it,
// and the values of the remembered-login file.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QString>
#include <memory>

#include "Login/LoginCfgInfo.h"
#include "Login/UILogin.h"

namespace loginfixture {

inline std::unique_ptr<UILogin> newPage()
{
    auto page = std::make_unique<UILogin>();
    page->resize(1000, 700);
    page->show();
    return page;
}

// Logs in as the demo user with "记住密码" as asked; an empty password sends
// what the form holds. True once the login succeeded.
inline bool logInAsDemo(UILogin* page, const QString& password, bool remember)
{
    UILoginModule* form = page->form();
    form->nameEdit()->setText(QStringLiteral("demo"));
    if (!password.isEmpty())
        form->passWordEdit()->setText(password);
    if (form->rememberButton()->isChecked() != remember)
        form->rememberButton()->click();
    QSignalSpy success(page, &UILogin::sigLoginSuccess);
    form->loginButton()->click();
    return success.wait(5000);
}

// A key of "config/loginInfo.ini", or "<missing>".
inline QString settingsValue(const QString& key)
{
    QSettings settings(LoginCfgInfo::filePath(), QSettings::IniFormat);
    return settings.contains(key) ? settings.value(key).toString() : QStringLiteral("<missing>");
}

} // namespace loginfixture
