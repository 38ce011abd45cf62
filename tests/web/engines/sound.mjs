// A sound output for a browser that runs an AudioContext only with one
// (Firefox): a PulseAudio server of the tests' own, whose one sink plays
// into nothing, on a socket in a folder of its own. The browser finds it by
// the environment it is given.
import {spawn} from 'node:child_process';
import {mkdtempSync, existsSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

const patience = 30000;

export async function soundOutput() {
  const dir = mkdtempSync(join(tmpdir(), 'zuba-sound-'));
  const socket = join(dir, 'native');
  const server = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit',
                                      '--use-pid-file=no', '--system=no', '-L', 'module-null-sink',
                                      '-L', `module-native-protocol-unix auth-anonymous=1 socket=${socket}`],
                       {env: {...process.env, PULSE_RUNTIME_PATH: dir, HOME: dir}, stdio: ['ignore', 'ignore', 'pipe']});
  let failure = '';
  server.stderr.on('data', data => { failure += data; });
  const started = Date.now();
  while (!existsSync(socket)) {
    if (server.exitCode !== null) throw new Error(`pulseaudio exited: ${failure}`);
    if (Date.now() - started > patience) throw new Error(`pulseaudio made no socket: ${failure}`);
    await new Promise(done => setTimeout(done, 10));
  }
  return {
    env: {PULSE_SERVER: `unix:${socket}`},
    close() {
      server.kill();
      rmSync(dir, {recursive: true, force: true});
    },
  };
}
