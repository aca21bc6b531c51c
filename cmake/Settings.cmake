# Service identifiers and addresses are build settings, never literals in the code.
# Values here are placeholders of the right form; a release build sets real ones.
set(BRIGHTLEAF_TRACKER_ADVERTISER_ID "000000" CACHE STRING "Install-attribution advertiser id (6 digits)")
set(BRIGHTLEAF_TRACKER_CONVERSION_KEY "00000000000000000000000000000000" CACHE STRING "Install-attribution conversion key (32 hex digits)")
set(BRIGHTLEAF_PUSH_APP_ID "00000000-0000-0000-0000-000000000000" CACHE STRING "Push-notification app id (UUID form)")
set(BRIGHTLEAF_PUSH_SENDER_NUMBER "000000000000" CACHE STRING "Push-notification sender number (12 digits)")
set(BRIGHTLEAF_ANALYTICS_KEY_ANDROID "" CACHE STRING "Analytics key for Android")
set(BRIGHTLEAF_ANALYTICS_KEY_IOS "" CACHE STRING "Analytics key for iOS")
set(BRIGHTLEAF_SOCIAL_APP_ID "" CACHE STRING "Social-network app id")
set(BRIGHTLEAF_PROMO_BASE_URL "" CACHE STRING "Promotion server base address; empty means no banner fetch")
