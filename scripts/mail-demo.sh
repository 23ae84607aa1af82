#!/usr/bin/env bash
# Sends one notification mail (HTML text, a camera snapshot, a file attachment) through the
# reference host's mail subcommand to an SMTP server on 127.0.0.1 started here, and leaves the
# mail as it arrived in a folder, ready to open in a mail reader. The server stops at the end.
#   bash scripts/mail-demo.sh [FOLDER]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" normal halvexa-host >/dev/null
spool=${1:-$(mktemp -d /tmp/halvexa-mail.XXXXXX)}
mkdir -p "$spool/outbox"

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 "$top/tests/peers/smtp_server.py" --port "$port" --spool "$spool" >"$spool/server.out" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q ready "$spool/server.out" 2>/dev/null && break; sleep 0.2; done

cat >"$spool/outbox/message.html" <<'HTML'
<html><body><h3>Motion detected</h3><p>Camera 3 (loading bay), 02:14:07. Snapshot and the event report are attached.</p></body></html>
HTML
printf 'event=motion\ncamera=3\ntime=02:14:07\n' >"$spool/outbox/report.txt"
cp "$top/scripts/fixtures/snapshot.b64" "$spool/outbox/snapshot.b64"  # a camera snapshot (JPEG), base64

source "$top/scripts/command-line.sh"
mail=(mail --server 127.0.0.1 --port "$port"
  --sender station7@example.com --sender-name "Station 7"
  --to "Guard Desk <desk@example.com>" --subject "Motion on camera 3"
  --html "$spool/outbox/message.html" --image "$spool/outbox/snapshot.b64"
  --attach "$spool/outbox/report.txt")
printf '$ halvexa-host %s\n' "$(shown "${mail[@]}")"
"$top/build/bin/halvexa-host" "${mail[@]}"
echo "the mail as the server received it: $spool/1.eml"
