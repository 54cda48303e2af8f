// Joins the school session to the screens: the lobby's start, login and guest buttons, the login
// panel's error line, and the progress report of a cleared sub-stage. Without a service address
// nothing is joined and the lobby stays guest-only.
#pragma once

namespace K7v::Yolkara {

// Call once the service is configured (NetworkManager::Configure), before the lobby is built.
void InstallSchoolSession();

}  // namespace K7v::Yolkara
