# A private CUPS scheduler for the print tests, sourced by scripts/test. Everything lives under
# $KPS_RUN_DIR/cups; clients reach it through the socket in CUPS_SERVER. The tests create their
# own raw queues (socket:// to a listener of their own) and choose their default printer per
# process with LPDEST, so parallel tests never share a queue or a default.
cups_dir=$KPS_RUN_DIR/cups
mkdir -p "$cups_dir"/{root,spool,spool/tmp,cache,state,log}
# The socket backend runs as user lp: every folder on the way to the spool must be open to it.
chmod -R 755 "$cups_dir"
cat >"$cups_dir/root/cups-files.conf" <<CONF
ServerRoot $cups_dir/root
RequestRoot $cups_dir/spool
TempDir $cups_dir/spool/tmp
CacheDir $cups_dir/cache
StateDir $cups_dir/state
AccessLog $cups_dir/log/access_log
ErrorLog $cups_dir/log/error_log
PageLog $cups_dir/log/page_log
SystemGroup root
LogFileGroup root
CONF
cat >"$cups_dir/root/cupsd.conf" <<CONF
Listen $cups_dir/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
MaxJobs 0
PreserveJobHistory No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
cupsd -f -c "$cups_dir/root/cupsd.conf" -s "$cups_dir/root/cups-files.conf" \
  >>"$cups_dir/log/cupsd.out" 2>&1 &
cups_pid=$!
cleanups+=("kill $cups_pid; wait $cups_pid 2>/dev/null")
export CUPS_SERVER=$cups_dir/cups.sock
# Until the scheduler answers or ends; the bound (the tests' start-up bound) only ends a hang.
cups_deadline=$((SECONDS + 180))
while kill -0 "$cups_pid" 2>/dev/null && [ "$SECONDS" -lt "$cups_deadline" ]; do
  lpstat -r 2>/dev/null | grep -q "scheduler is running" && break
  sleep 0.05
done
lpstat -r | grep -q "scheduler is running" || {
  echo "cups.sh: the private cupsd did not start; see $cups_dir/log" >&2
  exit 1
}
unset LPDEST PRINTER
