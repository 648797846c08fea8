// The lighting server's figure for scripts/bench: a client (openrgb-sdk)
// streams a colour for every key at 60 frames a second for a while into the
// running program (release build, simulated Q400 by cable, headless). Each
// frame carries its number in the first key's colour; the simulator's
// transfer log, watched as it grows, says when each frame's first colour
// chunk reached the keyboard. Prints one JSON object:
//   {sent, reached, frames_per_s, p99_ms, max_ms, cpu_percent}
// reached: frames whose colours reached the keyboard (the others were
// replaced by newer ones before the keyboard took them); latencies are from
// the client's send to the chunk's line in the log.
//
// Usage: node stream-bench.js <folder of the quillon binary> [seconds]
"use strict";

const { spawnSync } = require("child_process");
const fs = require("fs");
const { Client } = require("openrgb-sdk");
const { Program, freePort, portOpen } = require("./program");

const kRate = 60;
const kStartMs = 30000;
const binFolder = process.argv[2];
const seconds = Number(process.argv[3] || 30);

const clockTicks = Number(spawnSync("getconf", ["CLK_TCK"]).stdout.toString()) || 100;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Clock ticks (user + system) the process has used.
function cpuTicks(pid) {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return Number(fields[11]) + Number(fields[12]); // fields 14 and 15
}

async function main() {
    const port = await freePort();
    const quillon = new Program(binFolder, ["sdk_server=1", "sdk_port=" + port]);
    try {
        const end = Date.now() + kStartMs;
        while (!(await portOpen(port))) {
            if (Date.now() > end) throw new Error("the lighting server did not start");
            await sleep(50);
        }
        const client = new Client("quillon bench", port, "127.0.0.1");
        await client.connect(5000);
        while ((await client.getControllerCount()) !== 1) {
            if (Date.now() > end) throw new Error("no keyboard connected");
            await sleep(50);
        }
        const device = await client.getControllerData(0);
        client.setCustomMode(0);
        await sleep(1000); // the effect switch is written first

        // Watch the log as it grows: each first chunk's frame number and when
        // it was seen.
        const seen = new Map();
        let offset = fs.statSync(quillon.log).size;
        let partial = "";
        const watch = setInterval(() => {
            const size = fs.statSync(quillon.log).size;
            if (size <= offset) return;
            const fd = fs.openSync(quillon.log, "r");
            const buffer = Buffer.alloc(size - offset);
            fs.readSync(fd, buffer, 0, buffer.length, offset);
            fs.closeSync(fd);
            offset = size;
            const now = performance.now();
            const lines = (partial + buffer.toString("utf8")).split("\n");
            partial = lines.pop();
            for (const line of lines) {
                const words = line.split(" ");
                // "<ms> write main 00 8b 3c 00 00 r g b ff ...": chunk 0.
                if (words[1] !== "write" || words[4] !== "8b" || words[6] !== "00" ||
                    words[7] !== "00" || words[10] !== "5a") continue;
                const frame = parseInt(words[8], 16) | (parseInt(words[9], 16) << 8);
                if (!seen.has(frame)) seen.set(frame, now);
            }
        }, 1);

        const pid = quillon.child.pid;
        const ticksBefore = cpuTicks(pid);
        const started = performance.now();
        const sentAt = [];
        const frames = seconds * kRate;
        for (let n = 0; n < frames; ++n) {
            const due = started + (n * 1000) / kRate;
            const wait = due - performance.now();
            if (wait > 0) await sleep(wait);
            const colours = device.leds.map((_, i) =>
                i === 0 ? { red: n & 0xff, green: (n >> 8) & 0xff, blue: 0x5a }
                        : { red: (n + i) & 0xff, green: 0x20, blue: (n * 3) & 0xff });
            sentAt.push(performance.now());
            client.updateLeds(0, colours);
        }
        await sleep(500); // the last frames reach the log
        const wall = (performance.now() - started) / 1000;
        const ticks = cpuTicks(pid) - ticksBefore;
        clearInterval(watch);
        client.disconnect();

        const latencies = [];
        for (const [frame, when] of seen) {
            if (frame < sentAt.length) latencies.push(when - sentAt[frame]);
        }
        latencies.sort((a, b) => a - b);
        const pick = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
        console.log(JSON.stringify({
            sent: frames,
            reached: latencies.length,
            frames_per_s: +(latencies.length / seconds).toFixed(1),
            p99_ms: latencies.length ? +pick(0.99).toFixed(1) : null,
            max_ms: latencies.length ? +latencies[latencies.length - 1].toFixed(1) : null,
            cpu_percent: +((100 * ticks) / clockTicks / wall).toFixed(2),
        }));
    } finally {
        await quillon.stop();
    }
}

main().catch((error) => {
    console.error(error.stack || String(error));
    process.exit(1);
});
