#pragma once
// The remembered login: user name and "记住密码" in "config/loginInfo.ini" of the
// application folder; the credential in the desktop's secret store, or, where
// none runs, in that file, which is then readable by its owner only. The file
// is read and written at once; the secret store answers later.

#include <QObject>
#include <QString>

class LoginCfgInfo : public QObject {
    Q_OBJECT
public:
    static LoginCfgInfo* instance();

    // Reads the file; a credential kept in the secret store follows with
    // sigPassWordLoaded (unless a save or another load came first).
    void load();
    // Writes the file; once the secret store has answered, the credential is
    // either there or, when the store could not take it, in the file.
    void save();

    QString userName() const { return m_userName; }
    QString passWord() const { return m_passWord; }
    bool rememberPwd() const { return m_rememberPwd; }
    void setUserName(const QString& name) { m_userName = name; }
    void setPassWord(const QString& credential) { m_passWord = credential; }
    void setRememberPwd(bool remember) { m_rememberPwd = remember; }

    static QString filePath();

signals:
    void sigPassWordLoaded(QString credential);

private:
    LoginCfgInfo();
    static void ensureFile();
    static QString secretKey();

    void writeFile(bool withPassWord);
    // "Login/passWord" alone, in the owner-only file.
    void writePassWord(const QString& credential);

    QString m_userName;
    QString m_passWord;
    bool m_rememberPwd = false;
    // Answers of the store that arrive after a newer load or save are stale.
    int m_loadGeneration = 0;
    int m_saveGeneration = 0;
};
