// The program under test for the lighting client scripts: quillon from a
// build folder with the simulated Q400 (cable) and the headless window
// system, in a home of its own with the given settings.ini lines. Run as
// root, the program runs as the user "nobody" (the lighting server does not
// run as root). The simulator's transfer log is read back as transfers.
"use strict";

const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");

const kStopMs = 60000; // an end under the sanitizers

// Transfers of the simulator's log: {stamp, kind, role, bytes}.
function transfers(logFile) {
    if (!fs.existsSync(logFile)) return [];
    return fs.readFileSync(logFile, "utf8").split("\n").filter(Boolean).map((line) => {
        const [stamp, kind, role, ...hex] = line.split(" ");
        return { stamp: parseFloat(stamp), kind, role, bytes: hex.map((h) => parseInt(h, 16)) };
    });
}

// Whether something accepts connections on 127.0.0.1:`port`.
function portOpen(port) {
    return new Promise((resolve) => {
        const socket = net.connect(port, "127.0.0.1");
        socket.once("connect", () => { socket.destroy(); resolve(true); });
        socket.once("error", () => resolve(false));
    });
}

// A port of 127.0.0.1 nothing listens on now.
function freePort() {
    return new Promise((resolve) => {
        const server = net.createServer();
        server.listen(0, "127.0.0.1", () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

class Program {
    constructor(binFolder, settings, extraEnv = {}) {
        this.home = fs.mkdtempSync(path.join(os.tmpdir(), "quillon-sdk-"));
        fs.chmodSync(this.home, 0o755);
        this.log = path.join(this.home, "transfers.log");
        const config = path.join(this.home, ".config", "Quillon");
        fs.mkdirSync(config, { recursive: true });
        fs.mkdirSync(path.join(this.home, "runtime"), { mode: 0o700 });
        // The simulator's control pipe: "detach", "attach wired".
        this.fifo = path.join(this.home, "sim-control");
        spawnSync("mkfifo", ["-m", "600", this.fifo]);
        fs.writeFileSync(path.join(config, "settings.ini"),
            "[Settings]\nLCID=1033\n" + settings.map((s) => s + "\n").join(""));
        const env = {
            PATH: process.env.PATH,
            HOME: this.home,
            XDG_CONFIG_HOME: path.join(this.home, ".config"),
            XDG_DATA_HOME: path.join(this.home, ".local", "share"),
            XDG_RUNTIME_DIR: path.join(this.home, "runtime"),
            LANG: "en_US.UTF-8",
            VELLUMUI_PLATFORM: "headless",
            QUILLON_SIMULATE: "wired",
            QUILLON_SIM_LOG: this.log,
            QUILLON_SIM_CONTROL: this.fifo,
            QUILLON_TRAY: "none",
            ASAN_OPTIONS: process.env.ASAN_OPTIONS || "",
            UBSAN_OPTIONS: process.env.UBSAN_OPTIONS || "",
            ...extraEnv,
        };
        const program = path.join(binFolder, "quillon");
        let command = program;
        let args = [];
        if (process.getuid() === 0) {
            spawnSync("chown", ["-R", "nobody:nogroup", this.home]);
            command = "setpriv";
            args = ["--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", program];
        }
        this.child = spawn(command, args, { env, stdio: ["ignore", "inherit", "inherit"] });
        this.exited = new Promise((resolve) => this.child.once("exit", (code, signal) =>
            resolve(code === null ? signal : code)));
    }
    transfers() { return transfers(this.log); }
    // One line to the simulator's control pipe; false while nobody reads it.
    control(line) {
        try {
            const fd = fs.openSync(this.fifo, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK);
            fs.writeSync(fd, line + "\n");
            fs.closeSync(fd);
            return true;
        } catch (error) {
            return false;
        }
    }
    async stop() {
        this.child.kill("SIGTERM");
        const timeout = new Promise((resolve) => setTimeout(() => resolve("timeout"), kStopMs));
        const result = await Promise.race([this.exited, timeout]);
        if (result === "timeout") this.child.kill("SIGKILL");
        fs.rmSync(this.home, { recursive: true, force: true });
        return result;
    }
}

module.exports = { Program, transfers, portOpen, freePort };
