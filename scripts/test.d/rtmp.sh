# Sourced by scripts/test and scripts/run: a private RTMP server, nginx with
# Debian's RTMP module, on free loopback ports with its own prefix, config and
# log, run as an unprivileged user. Exported for the tests and programs:
#   KOBALU_RTMP_URL       rtmp://127.0.0.1:<port>/live   (push and play below it)
#   KOBALU_RTMP_PORT      the RTMP port
#   KOBALU_RTMP_STAT_URL  http://127.0.0.1:<port>/stat   (XML: what is published)
#   KOBALU_RTMP_HLS_URL   http://127.0.0.1:<port>/hls    (<stream>.m3u8 of every stream)
# Tests that need it skip without KOBALU_RTMP_URL. The caller's CLEANUPS array
# gets the stop.
kobalu_rtmp_module=/usr/lib/nginx/modules/ngx_rtmp_module.so

# A port nobody listens on; the small window until nginx binds it is accepted.
kobalu_free_port() {
  local port
  for _ in $(seq 200); do
    port=$(( 20000 + RANDOM % 30000 ))
    if [ -z "$(ss -Hltn "sport = :$port" 2>/dev/null)" ]; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

if command -v nginx >/dev/null 2>&1 && [ -f "$kobalu_rtmp_module" ]; then
  KOBALU_RTMP_DIR="$(mktemp -d /tmp/kobalu-rtmp.XXXXXX)"
  kobalu_rtmp_port="$(kobalu_free_port)"
  kobalu_rtmp_http_port="$(kobalu_free_port)"
  mkdir -p "$KOBALU_RTMP_DIR/hls" "$KOBALU_RTMP_DIR/temp"
  cat >"$KOBALU_RTMP_DIR/nginx.conf" <<NGINX
load_module $kobalu_rtmp_module;
daemon on;
worker_processes 1;
pid $KOBALU_RTMP_DIR/nginx.pid;
error_log $KOBALU_RTMP_DIR/error.log info;
events { worker_connections 256; }
rtmp {
  server {
    listen 127.0.0.1:$kobalu_rtmp_port;
    chunk_size 4096;
    access_log $KOBALU_RTMP_DIR/rtmp-access.log;
    application live {
      live on;
      record off;
      wait_key on;
      hls on;
      hls_path $KOBALU_RTMP_DIR/hls;
      hls_fragment 1s;
      hls_playlist_length 6s;
    }
  }
}
http {
  access_log $KOBALU_RTMP_DIR/access.log;
  client_body_temp_path $KOBALU_RTMP_DIR/temp/body;
  proxy_temp_path $KOBALU_RTMP_DIR/temp/proxy;
  fastcgi_temp_path $KOBALU_RTMP_DIR/temp/fastcgi;
  uwsgi_temp_path $KOBALU_RTMP_DIR/temp/uwsgi;
  scgi_temp_path $KOBALU_RTMP_DIR/temp/scgi;
  server {
    listen 127.0.0.1:$kobalu_rtmp_http_port;
    location /stat { rtmp_stat all; }
    location /hls {
      types { application/vnd.apple.mpegurl m3u8; video/mp2t ts; }
      root $KOBALU_RTMP_DIR;
      add_header Cache-Control no-cache;
    }
  }
}
NGINX
  # As root (CI), the server drops to "nobody" before it starts.
  kobalu_rtmp_as=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$KOBALU_RTMP_DIR"
    kobalu_rtmp_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  if "${kobalu_rtmp_as[@]}" nginx -p "$KOBALU_RTMP_DIR" -c "$KOBALU_RTMP_DIR/nginx.conf" \
       -e "$KOBALU_RTMP_DIR/error.log" 2>>"$KOBALU_RTMP_DIR/start.log"; then
    for _ in $(seq 50); do
      curl -sf "http://127.0.0.1:$kobalu_rtmp_http_port/stat" >/dev/null 2>&1 && break
      sleep 0.1
    done
    export KOBALU_RTMP_PORT="$kobalu_rtmp_port"
    export KOBALU_RTMP_URL="rtmp://127.0.0.1:$kobalu_rtmp_port/live"
    export KOBALU_RTMP_STAT_URL="http://127.0.0.1:$kobalu_rtmp_http_port/stat"
    export KOBALU_RTMP_HLS_URL="http://127.0.0.1:$kobalu_rtmp_http_port/hls"
  else
    echo "rtmp.sh: private RTMP server did not start (live-stream tests will skip)" >&2
    cat "$KOBALU_RTMP_DIR/start.log" >&2 || true
  fi
  CLEANUPS+=("kill \$(cat '$KOBALU_RTMP_DIR/nginx.pid' 2>/dev/null) 2>/dev/null; for _ in \$(seq 50); do [ -e '$KOBALU_RTMP_DIR/nginx.pid' ] || break; sleep 0.1; done; rm -rf '$KOBALU_RTMP_DIR'")
fi
