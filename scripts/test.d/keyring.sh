# Sourced by scripts/test: a real secret service for the credential tests.
# A private D-Bus session bus of its own and a gnome-keyring daemon on it,
# with a fresh keyring unlocked by a test password; no desktop session is
# touched. The bus address goes out as KOBALU_SECRET_BUS, not as the session
# bus of every test (a web engine, say, behaves differently with one): the
# credential tests take it as their session bus, and skip without it.
if command -v dbus-daemon >/dev/null 2>&1 && command -v gnome-keyring-daemon >/dev/null 2>&1; then
  KOBALU_KEYRING_DIR="$(mktemp -d /tmp/kobalu-keyring.XXXXXX)"
  mkdir -p "$KOBALU_KEYRING_DIR/home" "$KOBALU_KEYRING_DIR/runtime"
  chmod 700 "$KOBALU_KEYRING_DIR/runtime"
  cat >"$KOBALU_KEYRING_DIR/bus.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$KOBALU_KEYRING_DIR/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
  KOBALU_BUS_PID="$(dbus-daemon --config-file="$KOBALU_KEYRING_DIR/bus.conf" --fork --print-pid 2>/dev/null || true)"
  if [ -n "$KOBALU_BUS_PID" ]; then
    KOBALU_BUS_ADDRESS="unix:path=$KOBALU_KEYRING_DIR/bus"
    # --unlock reads the password of the new login keyring from standard input.
    printf 'kobalu-test-keyring' | env HOME="$KOBALU_KEYRING_DIR/home" \
      XDG_DATA_HOME="$KOBALU_KEYRING_DIR/home/.local/share" XDG_RUNTIME_DIR="$KOBALU_KEYRING_DIR/runtime" \
      DBUS_SESSION_BUS_ADDRESS="$KOBALU_BUS_ADDRESS" gnome-keyring-daemon --foreground --unlock --components=secrets \
      >"$KOBALU_KEYRING_DIR/keyring.log" 2>&1 &
    KOBALU_KEYRING_PID=$!
    for _ in $(seq 50); do
      dbus-send --bus="$KOBALU_BUS_ADDRESS" --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
        org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q "collection/login" \
        && { export KOBALU_SECRET_BUS="$KOBALU_BUS_ADDRESS"; break; }
      sleep 0.1
    done
    [ -n "${KOBALU_SECRET_BUS:-}" ] || echo "keyring.sh: the secret service did not come up (its tests will skip)" >&2
    CLEANUPS+=("kill $KOBALU_KEYRING_PID 2>/dev/null; kill $KOBALU_BUS_PID 2>/dev/null; for _ in \$(seq 50); do kill -0 $KOBALU_KEYRING_PID 2>/dev/null || break; sleep 0.1; done; rm -rf '$KOBALU_KEYRING_DIR'")
  else
    echo "keyring.sh: no private D-Bus session bus (secret service tests will skip)" >&2
    rm -rf "$KOBALU_KEYRING_DIR"
  fi
fi
