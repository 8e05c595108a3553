// What the viewer tells assistive technologies in words, as the end-to-end tests expect it.
#pragma once

namespace e2e {

// The window's description, spoken with its name when it opens.
inline constexpr const char* kWindowDescription =
    "Visionneuse de zoom, avec un curseur de défilement : maintenir Haut ou Bas pour avancer ou reculer d'une "
    "image, Maj en plus pour aller plus vite, Page haut ou Page bas pour aller au plus vite";
// The slider's description.
inline constexpr const char* kSliderDescription =
    "Maintenir Haut ou Bas pour avancer ou reculer ; Maj pour aller plus vite, Page haut ou Page bas pour aller au "
    "plus vite";

}  // namespace e2e
