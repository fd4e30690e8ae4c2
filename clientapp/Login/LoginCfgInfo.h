#pragma once
// The remembered login: user name and "记住密码" in "config/loginInfo.ini" of the
// application folder; the credential in the desktop's secret store, or, where
// none runs, in that file, which is then readable by its owner only.

#include <QObject>
#include <QString>

class LoginCfgInfo : public QObject {
    Q_OBJECT
public:
    static LoginCfgInfo* instance();

    void load();
    void save();

    QString userName() const { return m_userName; }
    QString passWord() const { return m_passWord; }
    bool rememberPwd() const { return m_rememberPwd; }
    void setUserName(const QString& name) { m_userName = name; }
    void setPassWord(const QString& credential) { m_passWord = credential; }
    void setRememberPwd(bool remember) { m_rememberPwd = remember; }

    static QString filePath();

private:
    LoginCfgInfo();
    static void ensureFile();
    static QString secretKey();

    QString m_userName;
    QString m_passWord;
    bool m_rememberPwd = false;
};
