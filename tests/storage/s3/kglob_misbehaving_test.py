"""Searches of stores that misbehave: the outcome, the number of requests and the time that they take."""

import concurrent.futures
import itertools
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from misbehaving_store import BEHAVIOURS, KEYS, NAMES, SECRET, MisbehavingStore

KGLOB = ""
# The address sanitizer objects to a library that is loaded before its own.
NO_NAME_SERVERS = {"AWS_ENDPOINT_URL": "http://store.example", "ASAN_OPTIONS": "verify_asan_link_order=0"}
# bucket: (exit status, text on standard error, fewest and most requests, fewest and most seconds). A listing that fails
# is reported, and the search goes on without it: status 2. A folder of many pages may be tried as a flat listing first,
# at the cost of one request.
OUTCOMES = {
    "trickle": (0, "", 1, 1, 0.5, 8),
    "busy-thrice": (0, "", 4, 4, 0, 8),
    "retry-after": (0, "", 2, 2, 1, 8),
    "dropped-once": (0, "", 2, 2, 0, 8),
    "late": (0, "", 1, 1, 11, 30),
    "silent": (2, "(tried 2 times", 2, 2, 4, 12),
    "busy": (2, "HTTP 503 SlowDown: as configured (request id id-SlowDown) (tried ", 5, 20, 0, 34),
    "cut-second-page": (2, "(tried ", 6, 21, 0, 34),
    "garbage": (2, "malformed response", 5, 20, 0, 34),
    "not-http": (2, "HTTP/0.9", 5, 20, 0, 34),
    "long-header": (2, "a header of the response is longer", 5, 20, 0, 34),
    "same-token": (2, "token repeats", 2, 3, 0, 8),
    "empty-forever": (2, "too many empty pages", 10, 200, 0, 10),
    "flood": (2, "larger than 32 MiB", 1, 1, 0, 20),
    "moved": (0, "", 3, 4, 0, 8),
    "moving": (2, 'in region "eu-2", not "eu-1"', 2, 2, 0, 8),
    "moved-away": (2, 'in region "elsewhere.example/"', 1, 1, 0, 8),
    "password": (2, "HTTP 403: ***== *** *** ***\n", 1, 1, 0, 8),
    "bad-proxy": (2, "proxy syntax in 'http://***@:99999999'\n", 0, 0, 0, 8),  # not tried again
    "s3a://well": (0, "", 1, 1, 0, 8),
    "s3n://in-host": (0, "", 1, 1, 0, 8),
    "payer": (0, "", 1, 1, 0, 8),
    "unsigned": (0, "", 1, 1, 0, 8),
}
CHANGES = {
    "silent": {"AWS_CLI_READ_TIMEOUT": "2", "AWS_MAX_ATTEMPTS": "2"},
    "password": {"http_proxy": "http://me:pass%2Bw%C3%B6rd@127.0.0.1:{port}", "AWS_ENDPOINT_URL": "http://store.example"},
    "bad-proxy": {"http_proxy": "http://me:word@:99999999", "AWS_ENDPOINT_URL": "http://store.example"},
    "s3n://in-host": {"AWS_S3_ADDRESSING_STYLE": "virtual", "AWS_ENDPOINT_URL": "http://localhost:{port}"},
    "payer": {"AWS_REQUEST_PAYER": "requester"},
    "unsigned": {"AWS_NO_SIGN_REQUEST": "true"},
}


def iri(bucket):
    return bucket if "://" in bucket else f"s3://{bucket}"


class Misbehaving(unittest.TestCase):
    def setUp(self):
        self.store = self.enterContext(MisbehavingStore())

    def start(self, bucket, pattern="t*", **changes):
        changes = {name: value.format(port=self.store.server_port) for name, value in {**CHANGES.get(bucket, {}), **changes}.items()}
        clean = {name: value for name, value in os.environ.items() if not name.startswith("AWS_")}
        environment = {**clean, "AWS_ACCESS_KEY_ID": "a key", "AWS_SECRET_ACCESS_KEY": SECRET, "AWS_ENDPOINT_URL": self.store.endpoint,
                       "AWS_SHARED_CREDENTIALS_FILE": "/dev/null", "AWS_CONFIG_FILE": "/dev/null", "no_proxy": "127.0.0.1", **changes}
        return subprocess.Popen([KGLOB, f"{iri(bucket)}/{pattern}"], env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def run_one(self, bucket, **changes):
        begin = time.monotonic()
        with self.start(bucket, **changes) as run:
            found, errors = run.communicate(timeout=60)
        self.assertEqual(found, "" if run.returncode else "".join(f"{iri(bucket)}/{name}\n" for name in NAMES))
        return run.returncode, errors, time.monotonic() - begin

    def test_outcomes(self):
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            runs = {bucket: pool.submit(self.run_one, bucket) for bucket in OUTCOMES}
        for bucket, (status, expected, fewest, most, soonest, latest) in OUTCOMES.items():
            with self.subTest(bucket=bucket):
                returned, errors, seconds = runs[bucket].result()
                self.assertEqual((returned, errors.count("\n")), (status, 1 if status == 2 else 0), errors)
                self.assertIn(expected, errors)
                self.assertNotIn(SECRET, errors)
                requests = self.store.requests[bucket.rpartition("/")[2]]
                self.assertTrue(fewest <= requests <= most, requests)
                self.assertTrue(soonest <= seconds <= latest, seconds)

    def test_cut_connections(self):
        searches = int(os.environ.get("CUT_SEARCHES", "100"))
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            for bucket in ("cut-5", "cut-20"):
                with self.subTest(bucket=bucket):
                    runs = list(pool.map(self.run_one, [bucket] * searches))
                    self.assertEqual({run[:2] for run in runs}, {(0, "")})
                    self.assertGreater(self.store.requests[bucket], searches)

    def search(self, bucket, pattern):
        with self.start(bucket, pattern) as run:
            found, errors = run.communicate(timeout=60)
        return run.returncode, {line.removeprefix(f"s3://{bucket}/") for line in found.splitlines()}, errors

    def test_a_bucket_that_has_answered_cannot_be_absent(self):
        paths = {key[:end] for key in KEYS for end in range(len(key) + 1) if key[end:end + 1] in ("", "/")} - {""}
        searches = {"**": paths | {""}, "f*/x1*": {path for path in paths if "/x1" in path}, "*/*/x": {f"f0/{name}/x" for name in "StU"},
                    "*/x4": {"f0/x4", "f1/x4", "f2/x4"}}
        for index, (pattern, wanted) in enumerate(searches.items()):
            for absent in itertools.count(1):
                bucket = f"gone-{index}-{absent}"
                status, found, errors = self.search(bucket, pattern)
                if self.store.requests[bucket] < absent:
                    break
                # A page that was requested ahead may be requested again, and then the list is complete.
                if absent > 1 and (status, found, errors) == (0, wanted, ""):
                    continue
                self.assertEqual((status, errors.count("\n")), (1, 0) if absent == 1 else (2, 1), f"{pattern} {absent} {errors}")
            self.assertGreater(absent, 3)
            self.assertEqual((status, found, errors), (0, wanted, ""))

    def test_a_store_that_does_not_list_in_byte_order(self):
        ordered = self.search("gone-0", "**")[1]
        status, found, errors = self.search("collated", "**")
        self.assertEqual((status, found), (0, ordered))
        self.assertRegex(errors, r"^kglob: s3://collated/: the store does not list its keys in byte order[^\n]*\n$")

    def test_nothing_is_asked_outside_the_pattern(self):
        for pattern in ("f0/**", "f0/*", "f0/*/x", "f0/x1*", "f0/S/", "f0/x1"):
            with self.subTest(pattern=pattern):
                self.assertEqual(self.search("limited", pattern), self.search("gone-0", pattern))
        self.assertEqual(self.search("limited", "*")[0], 2)

    def test_an_interrupt_ends_every_phase(self):
        full = self.enterContext(socket.create_server(("127.0.0.1", 0), backlog=0))
        self.enterContext(socket.create_connection(full.getsockname()))  # takes the only place: others get no response
        phases = {"look-up": NO_NAME_SERVERS,
                  "connect": {"AWS_ENDPOINT_URL": "http://127.0.0.1:%d" % full.getsockname()[1]},
                  "silent": {"AWS_CLI_READ_TIMEOUT": "0"}, "silent-body": {}, "retry-after": {}, "trickle": {}}
        for bucket, changes in phases.items():
            with self.subTest(bucket=bucket), self.start(bucket, **changes) as run:
                while bucket in BEHAVIOURS and not self.store.requests[bucket]:
                    time.sleep(0.01)
                time.sleep(0.3)
                begin = time.monotonic()
                run.send_signal(signal.SIGINT)
                found, _ = run.communicate(timeout=70)
                self.assertLess(time.monotonic() - begin, 0.5)
                self.assertEqual((run.returncode, found), (-signal.SIGINT, ""))

    def test_silent_name_servers(self):
        begin = time.monotonic()
        changes = {**NO_NAME_SERVERS, "AWS_CLI_CONNECT_TIMEOUT": "1", "AWS_MAX_ATTEMPTS": "2"}
        self.assertRegex(self.run_one("look-up", **changes)[1], "tried 2 times")
        self.assertTrue(2 <= time.monotonic() - begin < 10)

    def test_certificates_are_verified(self):
        folder = self.enterContext(tempfile.TemporaryDirectory())
        certificate = os.path.join(folder, "certificate")  # with its key
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                        "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", certificate, "-out", certificate],
                       check=True, capture_output=True)
        self.store = self.enterContext(MisbehavingStore(certificate))
        self.assertEqual(self.run_one("well", AWS_CA_BUNDLE=certificate)[:2], (0, ""))
        self.assertRegex(self.run_one("well")[1], "certificate(?!.*tried)")


if __name__ == "__main__":
    KGLOB, NO_NAME_SERVERS["LD_PRELOAD"] = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main()
