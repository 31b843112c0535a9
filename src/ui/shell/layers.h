// Drawing layers shared by several screens and services, as z-values. Screen
// layers are z-values among the children of a screen's root item; the service
// veils live beside the screens in the scene.
#pragma once

namespace vesko::Layer {

constexpr double VOICE = 50;
constexpr double MODAL_VEIL = 89;
constexpr double SENSES = 90;  // lost eyes, lost ears
constexpr double CRT = 100;
constexpr double CHAT = 110;  // chat field and taunt box
constexpr double ELIMINATION = 115;
constexpr double FAKE_CURSOR = 120;
constexpr double EXIT_DIALOG = 125;
constexpr double SCREEN_FADE = 128;

}  // namespace vesko::Layer
