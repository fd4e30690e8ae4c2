# Sourced by scripts/test: a private PulseAudio daemon for the audio device tests.
# Three null sinks and two null sources on a socket of its own, anonymous
# access (each test has its own HOME, so no cookie is shared), no autospawn.
# Tests that need it find it through PULSE_SERVER and skip without it.
if command -v pulseaudio >/dev/null 2>&1; then
  KOBALU_PULSE_DIR="$(mktemp -d /tmp/kobalu-pulse.XXXXXX)"
  cat >"$KOBALU_PULSE_DIR/default.pa" <<PA
load-module module-native-protocol-unix socket=$KOBALU_PULSE_DIR/native auth-anonymous=1
load-module module-null-sink sink_name=kobalu_sink_a sink_properties=device.description=Kobalu-Speaker-A
load-module module-null-sink sink_name=kobalu_sink_b sink_properties=device.description=Kobalu-Speaker-B
load-module module-null-sink sink_name=kobalu_sink_c sink_properties=device.description=Kobalu-Headset-C
load-module module-null-source source_name=kobalu_source_a description=Kobalu-Mic-A
load-module module-null-source source_name=kobalu_source_b description=Kobalu-Mic-B
set-default-sink kobalu_sink_a
set-default-source kobalu_source_a
PA
  mkdir -p "$KOBALU_PULSE_DIR/runtime" "$KOBALU_PULSE_DIR/state"
  chmod 700 "$KOBALU_PULSE_DIR/runtime"
  XDG_RUNTIME_DIR="$KOBALU_PULSE_DIR/runtime" PULSE_STATE_PATH="$KOBALU_PULSE_DIR/state" \
  PULSE_RUNTIME_PATH="$KOBALU_PULSE_DIR/runtime" HOME="$KOBALU_PULSE_DIR" \
    pulseaudio --daemonize=yes --system=no --disallow-exit --exit-idle-time=-1 \
      --use-pid-file=yes --disable-shm=yes -n -F "$KOBALU_PULSE_DIR/default.pa" \
      --log-target=file:"$KOBALU_PULSE_DIR/pulse.log" \
    || echo "pulseaudio.sh: private PulseAudio did not start (audio tests will skip)" >&2
  export PULSE_SERVER="unix:$KOBALU_PULSE_DIR/native"
  # Clients must neither spawn a daemon of their own nor look for a cookie.
  export PULSE_CLIENTCONFIG="$KOBALU_PULSE_DIR/client.conf"
  printf 'autospawn = no\nenable-shm = no\n' >"$PULSE_CLIENTCONFIG"
  for _ in $(seq 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  CLEANUPS+=("XDG_RUNTIME_DIR='$KOBALU_PULSE_DIR/runtime' PULSE_RUNTIME_PATH='$KOBALU_PULSE_DIR/runtime' HOME='$KOBALU_PULSE_DIR' pulseaudio --kill >/dev/null 2>&1; for _ in \$(seq 50); do rm -rf '$KOBALU_PULSE_DIR' 2>/dev/null && break; sleep 0.1; done")
fi
