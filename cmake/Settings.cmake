# Build-time settings. They end up in one generated header read by AppSettings.
set(TUVEK_PRODUCT_VERSION "1.0.0+1" CACHE STRING "Product version (text after '+' is the build number)")
set(TUVEK_API_BASE "https://api.tuvekjamb.ng" CACHE STRING "Origin of the service's JSON API")
set(TUVEK_SUPPORT_PHONE "08000000000" CACHE STRING "Support phone number: a local number of 11 digits, no separators")
set(TUVEK_SUPPORT_BOT_HANDLE "@TuvekJambBot" CACHE STRING "Support bot handle")
set(TUVEK_SUPPORT_BOT_URL "https://t.me/TuvekJambBot" CACHE STRING "Support bot web address")
set(TUVEK_SHARE_WEB_URL "https://tuvekjamb.ng" CACHE STRING "Web address shown on a shared result")
set(TUVEK_SHARE_DOWNLOAD_URL "https://tuvekjamb.ng/download" CACHE STRING "Download address shown on a shared result")
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
