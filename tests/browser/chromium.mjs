// Debian's chromium, headless, as the page's test and benchmark start it: found on PATH (or named
// by CHROMIUM), with a new empty profile, nothing of its own on the network, and no sandbox only
// for root, where chromium will not start with one.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    for (const dir of (process.env.PATH || "").split(":")) {
      const file = path.join(dir, name);
      if (dir && fs.existsSync(file)) return file;
    }
  }
  throw new Error("no chromium on PATH; install it (bash scripts/install-deps browser) or set CHROMIUM");
}

// Starts chromium, hands it to work, and closes it and removes its profile however work ends.
export async function withChromium(puppeteer, work) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "chromium-profile-"));
  try {
    const browser = await puppeteer.launch({
      executablePath: findChromium(),
      headless: true,
      userDataDir: profile,
      args: ["--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync",
             ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
    });
    try {
      return await work(browser);
    } finally {
      await browser.close();
    }
  } finally {
    fs.rmSync(profile, {recursive: true, force: true, maxRetries: 5});
  }
}
