// Quillon's lighting server driven by a client written by others (the
// openrgb-sdk package from npm), through the running program on the
// simulated Q400 with the headless window system. The simulator's transfer
// log is the oracle. First the server is checked to be off by default (no
// port open after start), then switched on in settings.ini: the client
// negotiates, lists the controller, reads the Q400's modes, zone and LEDs,
// colours every key and sets an effect with its speed, and the bytes reach
// the keyboard.
//
// Usage: node client-test.js <folder of the quillon binary>
// Run as root, the program runs as the user "nobody": the server refuses
// to run as root. Exits 77 (skipped) when that user or setpriv is missing.
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const path = require("path");
const { Program, freePort, portOpen } = require("./program");
let Client;
try {
    ({ Client } = require("openrgb-sdk"));
} catch (error) {
    console.error("the openrgb-sdk package is not installed (scripts/setup): skipped");
    process.exit(77);
}

const kSkipped = 77;
const kStartMs = 60000; // a start under the sanitizers
const kDefaultPort = 6742;

const binFolder = process.argv[2];

function fail(message) {
    console.error("FAIL: " + message);
    process.exitCode = 1;
    throw new Error(message);
}

function check(condition, message) {
    if (!condition) fail(message);
    console.log("ok: " + message);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, test, ms = kStartMs) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
        const value = await test();
        if (value) return value;
        await sleep(50);
    }
    fail("timed out waiting for " + what);
}

// Transfers of the simulator's log: {kind, role, bytes}.
// The per-key colour chunks (8B) the keyboard received, by offset.
function colourChunks(list) {
    return list.filter((t) => t.kind === "write" && t.role === "main" && t.bytes[1] === 0x8b);
}

async function main() {
    if (process.getuid() === 0 &&
        (spawnSync("id", ["nobody"]).status !== 0 || spawnSync("setpriv", ["--version"]).status !== 0)) {
        console.error("no user nobody or no setpriv: skipped");
        process.exit(kSkipped);
    }

    // ---- off by default ----
    const portWasOpen = await portOpen(kDefaultPort);
    const quiet = new Program(binFolder, []);
    // The window is up once the single-instance socket is there; the
    // session and its server were made before it.
    await waitFor("the program's start", () => fs.existsSync(path.join(quiet.home, "runtime", "Quillon.sock")));
    await sleep(1000);
    check(portWasOpen || !(await portOpen(kDefaultPort)),
          "the server is off by default: nothing listens on 6742 after start");
    check((await quiet.stop()) === 0, "the program ends with 0 on SIGTERM");

    // ---- switched on ----
    const port = await freePort();
    const quillon = new Program(binFolder, ["sdk_server=1", "sdk_port=" + port]);
    try {
        await waitFor("the lighting server's port", () => portOpen(port));
        const client = new Client("quillon client test", port, "127.0.0.1");
        await client.connect(5000);
        check(client.protocolVersion === 4, "the protocol is negotiated to version 4");

        await waitFor("the keyboard's controller", async () => (await client.getControllerCount()) === 1);
        // The firmware version is read from the keyboard after it connects;
        // the description then names it.
        const device = await waitFor("the firmware version in the description", async () => {
            const d = await client.getControllerData(0);
            return d.version !== "" && d;
        }, 10000);
        check(device.type === 5, "one controller of type keyboard");
        check(device.name === "Q400-RGB PT", "named by the keyboard: " + device.name);
        check(device.vendor === "Corvane", "the maker as vendor: " + device.vendor);
        check(/^\d+\.\d\d$/.test(device.version), "the firmware version it reports: " + device.version);
        check(device.location.startsWith("HID: "), "its location: " + device.location);

        const names = device.modes.map((m) => m.name);
        check(names.includes("Direct") && names.includes("Wave") && names.includes("Breathing"),
              "its modes are the effects plus Direct: " + names.join(", "));
        const wave = device.modes.find((m) => m.name === "Wave");
        check(wave.flagList.includes("speed") && wave.speedMin === 1 && wave.speedMax === 4,
              "Wave offers its speed 1..4");
        check(device.zones.length === 1 && device.zones[0].type === 2 && device.zones[0].matrix,
              "one matrix zone");
        const matrix = device.zones[0].matrix;
        check(matrix.height === 6 && matrix.width === 21, "laid out in 6 rows of 21 columns");
        check(device.leds.length === device.zones[0].ledsCount && device.leds.length > 100,
              device.leds.length + " LEDs, one per key");
        check(device.leds[0].name === "Esc" && matrix.keys[0][0] === 0, "Esc is LED 0 at row 0, column 0");

        // ---- every key's colour ----
        client.setCustomMode(0);
        const colours = device.leds.map((_, i) => ({ red: i, green: 255 - i, blue: 0x40 }));
        const mark = quillon.transfers().length;
        const sentAt = Date.now();
        client.updateLeds(0, colours);
        const chunk = await waitFor("the colours in the transfer log", () => {
            const first = colourChunks(quillon.transfers().slice(mark))
                .filter((t) => t.bytes[3] === 0 && t.bytes[4] === 0);
            // Chunk 0 holds LED indexes 0..14: Esc (0) is 00 ff 40 ff.
            return first.find((t) => t.bytes[5] === 0 && t.bytes[6] === 255 && t.bytes[7] === 0x40);
        }, 10000);
        check(chunk.bytes[8] === 0xff && chunk.bytes[9] === 1 && chunk.bytes[10] === 254,
              "every key's colour reaches the keyboard (" + (Date.now() - sentAt) + " ms)");
        const chunks = await waitFor("the eight colour chunks", () => {
            const all = colourChunks(quillon.transfers().slice(mark));
            return all.length >= 8 && all;
        }, 10000);
        // LED 104 (light index 104) sits at byte 416: chunk 6, byte 56.
        const last = device.leds.length - 1;
        check(chunks.some((t) => t.bytes[3] === 104 && t.bytes[5 + 56] === last &&
                                 t.bytes[5 + 57] === 255 - last),
              "all eight colour chunks were written, the last key's colour among them");

        // ---- an effect with its speed ----
        const before = quillon.transfers().length;
        await client.updateMode(0, { name: "Wave", speed: 1 });
        const light = await waitFor("the light settings in the transfer log", () =>
            quillon.transfers().slice(before).find((t) =>
                t.kind === "set_feature" && t.bytes[0] === 0x07 && t.bytes[1] === 0xf7 &&
                t.bytes[2] === 0 && t.bytes[5] === 0), 10000);
        check(light !== undefined, "Wave at speed 1 reaches the keyboard: " +
              light.bytes.map((b) => b.toString(16).padStart(2, "0")).join(" "));
        const after = await waitFor("the new mode in the description", async () => {
            const d = await client.getControllerData(0);
            return d.modes[d.activeMode].name === "Wave" && d.modes[d.activeMode].speed === 1 && d;
        }, 10000);
        check(after !== undefined, "the description shows Wave at speed 1 as the active mode");

        // ---- unplugged and plugged in again ----
        let notices = 0;
        client.on("deviceListUpdated", () => ++notices);
        // The client hears a notice only while one of its requests waits
        // for an answer: a request for a controller Quillon does not have
        // waits for good.
        client.getControllerData(7).catch(() => {});
        check(quillon.control("detach"), "the keyboard is unplugged");
        await waitFor("the device list notice after unplugging", () => notices >= 1, 10000);
        await waitFor("no controller listed", async () => (await client.getControllerCount()) === 0, 10000);
        check(true, "unplugging sends the device-list-updated notice and lists no controller");
        check(quillon.control("attach wired"), "the keyboard is plugged in again");
        await waitFor("the device list notice after plugging in", () => notices >= 2, 10000);
        await waitFor("the controller listed again", async () => (await client.getControllerCount()) === 1, 10000);
        check(true, "plugging it in sends the notice and lists the controller again");
        client.disconnect();
    } finally {
        const code = await quillon.stop();
        check(code === 0, "the program ends with 0 with a client served");
    }
}

main().catch((error) => {
    console.error(error.stack || String(error));
    process.exit(1);
});
