#pragma once
// Addresses of the service, from group "Service" of the application folder's
// "config.ini". Every default points at the local stand-in service, so a fresh
// build runs end to end on one machine; a deployment overrides them.
// Hosts are base URLs without a trailing slash ("http://127.0.0.1:8080").

#include <QString>

class ServiceConfig {
public:
    static QString mainWebHost();        // "MainWebHost"
    static QString questionHost();       // "QuestionHost"
    static QString mobileHost();         // "MobileHost"
    static QString loginRedirectHost();  // "LoginRedirectHost"
    static QString dateTokenWord();      // "DateTokenWord", default "kobalu"
    static QString addressLookupUrl();   // "AddressLookupUrl"
    static QString webChatUrl();         // "WebChatUrl"
    // The customer-service telephone line shown by the contact box and the
    // lesson page's contact card.
    static QString servicePhone();       // "ServicePhone"
    static QString serviceHours();       // "ServiceHours"

    // The host with its scheme replaced ("http", "https"), without a trailing slash.
    static QString withScheme(const QString& host, const char* scheme);

    static QString configFilePath();     // Utils::appDir() + "/config.ini"
    // configFilePath(), after creating an empty file there when it is missing.
    static QString createConfigFile();
};
