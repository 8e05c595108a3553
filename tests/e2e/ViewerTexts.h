// What the viewer tells assistive technologies in words, as the end-to-end tests expect it.
#pragma once

namespace e2e {

// The window's description, spoken with its name when it opens.
inline constexpr const char* kWindowDescription =
    "Visionneuse de zoom : L avance, J recule, plus vite à chaque appui, K arrête ; Gauche ou Droite : une image ; "
    "Début ou Fin : la première ou la dernière ; maintenir Haut ou Bas, avec Maj ou Page haut ou Page bas pour "
    "aller plus vite";
// The slider's description.
inline constexpr const char* kSliderDescription =
    "L avance, J recule, K arrête ; maintenir Haut ou Bas pour avancer ou reculer, Maj ou Page haut ou Page bas "
    "pour aller plus vite";

}  // namespace e2e
