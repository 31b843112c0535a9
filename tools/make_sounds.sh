#!/usr/bin/env bash
# Makes the placeholder sounds with sox: the 19 effects in assets/audio/<id>.ogg
# and the six music tracks in assets/audio/music/<name>.ogg. Developer tool:
# needs sox with Ogg Vorbis (apt-get install sox libsox-fmt-all); the results are
# committed, so the build never runs this.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
FX="$ROOT/assets/audio"
MUSIC="$FX/music"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$FX" "$MUSIC"

RATE=22050
# Mono, lowest Vorbis quality: placeholders should stay tiny.
OUT=(-r "$RATE" -c 1 -C -1)

# fx ID EFFECTS...: one tone source from nothing into assets/audio/ID.ogg.
fx() {
  local id="$1"
  shift
  sox -n "${OUT[@]}" "$FX/$id.ogg" "$@"
}

# chord FILE SECONDS NOTE... : plucked notes sounding together, mixed to mono
# (sox plucks only at 44.1 kHz or more; the final files are resampled).
chord() {
  local file="$1" len="$2"
  shift 2
  local tones=()
  for n in "$@"; do tones+=(pluck "$n"); done
  sox -c "$#" -r 44100 -n -c 1 "$file" synth "$len" "${tones[@]}" remix - norm -3
}

# seq OUT_FILE FILES...: files one after the other.
seq_files() {
  local out="$1"
  shift
  sox "$@" "${OUT[@]}" "$out"
}

# --- effects ---------------------------------------------------------------
fx hover_carta synth 0.07 pinknoise vol 0.6 band 3500 1500 fade q 0.01 0.07 0.05
fx hover_boton synth 0.03 sine 1800 vol 0.2 fade q 0 0.03 0.025
fx clic synth 0.04 square 1100 vol 0.25 fade q 0 0.04 0.035 lowpass 4000
fx carta synth 0.18 whitenoise vol 0.35 band 2500 1800 fade q 0.02 0.18 0.14
fx robar synth 0.22 pinknoise synth 0.22 sine mix 400-900 vol 0.3 fade q 0.02 0.22 0.15
fx ataque synth 0.25 sawtooth 700-120 vol 0.35 lowpass 3000 fade q 0 0.25 0.2
fx defensa synth 0.3 square 440 synth 0.3 sine mix 663 vol 0.25 lowpass 2500 fade p 0 0.3 0.28
fx dano synth 0.35 sine 95-40 vol 0.6 overdrive 8 lowpass 400 fade q 0 0.35 0.3 vol 0.45
fx cura synth 0.45 sine 600-1200 vol 0.3 tremolo 12 40 fade q 0.05 0.45 0.25
fx pacto synth 0.6 sawtooth 110 synth 0.6 sawtooth mix 117 vol 0.35 lowpass 900 fade q 0.1 0.6 0.3
fx parte_perdida synth 0.5 sine 800-200 vol 0.3 tremolo 9 60 fade q 0 0.5 0.2
fx moneda synth 0.35 sine 2093 synth 0.35 sine mix 3136 vol 0.25 fade p 0 0.35 0.33
fx dados synth 0.4 whitenoise vol 0.8 band 1800 1200 tremolo 28 100 fade q 0 0.4 0.1
fx ruleta synth 0.6 square 1000 vol 0.2 lowpass 2500 tremolo 14 100 fade q 0 0.6 0.2

# A heartbeat: two low beats.
sox -n -r "$RATE" -c 1 "$TMP/beat.wav" synth 0.09 sine 70-45 fade q 0 0.09 0.07 vol 0.4
sox -n -r "$RATE" -c 1 "$TMP/rest.wav" trim 0 0.08
sox -n -r "$RATE" -c 1 "$TMP/tail.wav" trim 0 0.3
seq_files "$FX/pulso.ogg" "$TMP/beat.wav" "$TMP/rest.wav" "$TMP/beat.wav" "$TMP/tail.wav"

fx timbre synth 0.7 sine 1318 synth 0.7 sine mix 1976 vol 0.25 fade p 0 0.7 0.68
# "Ha-ha-ha": a falling buzz chopped into syllables.
fx risa synth 1.2 sawtooth 420-260 vol 0.35 lowpass 1400 tremolo 7 100 fade q 0.02 1.2 0.3
fx muerte synth 1.5 sawtooth 220-55 vol 0.35 lowpass 800 fade q 0 1.5 0.8

# A rising arpeggio that ends in the full chord.
for n in C4 E4 G4; do chord "$TMP/v_$n.wav" 0.14 "$n"; done
chord "$TMP/v_end.wav" 0.9 C4 E4 G4 C5
seq_files "$TMP/victoria.wav" "$TMP/v_C4.wav" "$TMP/v_E4.wav" "$TMP/v_G4.wav" "$TMP/v_end.wav"
sox "$TMP/victoria.wav" "${OUT[@]}" "$FX/victoria.ogg" vol 0.4

# --- music -----------------------------------------------------------------
# phrase OUT SECONDS_PER_NOTE VOL NOTE...: notes one after the other, each a short chord.
phrase() {
  local out="$1" len="$2" vol="$3"
  shift 3
  local parts=() i=0
  for n in "$@"; do
    chord "$TMP/p_$i.wav" "$len" $n
    parts+=("$TMP/p_$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "${OUT[@]}" "$out" vol "$vol"
}

phrase "$MUSIC/menu.ogg" 0.5 0.3 "A3 E4" C4 E4 C4 "F3 C4" A3 C4 A3
phrase "$MUSIC/match.ogg" 0.25 0.3 "D3 A3" D4 F4 D4 "D3 A3" D4 G4 D4 "C3 G3" C4 E4 C4 "C3 G3" C4 F4 C4
phrase "$MUSIC/casino.ogg" 0.2 0.25 C4 E4 G4 E4 F4 A4 C5 A4 G4 B4 D5 B4 C5 G4 E4 G4
phrase "$MUSIC/victoria.ogg" 0.3 0.35 C4 E4 G4 C5 "E4 G4 C5" "E4 G4 C5" "C4 E4 G4 C5" "C4 E4 G4 C5"
phrase "$MUSIC/derrota.ogg" 0.45 0.3 E4 D4 C4 B3 "A3 C4" "A3 C4" "A2 E3 A3" "A2 E3 A3"

# A low drone that throbs, for pending threats.
sox -n "${OUT[@]}" "$MUSIC/tension.ogg" synth 4 sawtooth 55 synth 4 sawtooth mix 58 \
  vol 0.35 lowpass 500 tremolo 2 80

du -ch "$FX"/*.ogg "$MUSIC"/*.ogg | tail -1
