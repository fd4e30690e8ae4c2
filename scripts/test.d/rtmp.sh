# Sourced by scripts/test and scripts/run: the private RTMP server that the
# tests and the demo room share (scripts/rtmp-server). Exported for the tests
# and programs:
#   KOBALU_RTMP_URL       rtmp://127.0.0.1:<port>/live   (push and play below it)
#   KOBALU_RTMP_PORT      the RTMP port
#   KOBALU_RTMP_STAT_URL  http://127.0.0.1:<port>/stat   (XML: what is published)
#   KOBALU_RTMP_HLS_URL   http://127.0.0.1:<port>/hls    (<stream>.m3u8 of every stream)
# Tests that need it skip without KOBALU_RTMP_URL. The caller's CLEANUPS array
# gets the stop.
kobalu_rtmp_server="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/rtmp-server"
if command -v nginx >/dev/null 2>&1 && [ -f /usr/lib/nginx/modules/ngx_rtmp_module.so ]; then
  KOBALU_RTMP_DIR="$(mktemp -d /tmp/kobalu-rtmp.XXXXXX)"
  if kobalu_rtmp_settings="$("$kobalu_rtmp_server" start "$KOBALU_RTMP_DIR")"; then
    while IFS='=' read -r kobalu_key kobalu_value; do
      case "$kobalu_key" in
        KOBALU_RTMP_PORT | KOBALU_RTMP_URL | KOBALU_RTMP_STAT_URL | KOBALU_RTMP_HLS_URL) export "$kobalu_key=$kobalu_value" ;;
      esac
    done <<<"$kobalu_rtmp_settings"
  else
    echo "rtmp.sh: private RTMP server did not start (live-stream tests will skip)" >&2
  fi
  CLEANUPS+=("'$kobalu_rtmp_server' stop '$KOBALU_RTMP_DIR'; rm -rf '$KOBALU_RTMP_DIR'")
fi
