#pragma once
// Settings of the full-time tutor pages, from group "Service" of the
// application folder's "config.ini".

#include <QString>

namespace tutorsettings {

// The customer-service telephone number shown on the contact card ("ServicePhone").
QString servicePhone();

} // namespace tutorsettings

namespace tutorsettings {

// The pages' own style sheet, ":/qss/Resources/Skins/tutor.qss".
QString styleSheet();

} // namespace tutorsettings
