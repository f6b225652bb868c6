// The SDK's stdio client through the relay: node stdio-client.mjs PROGRAM. Starts
// PROGRAM --mcp-stdio (it reads the endpoint's profile from the keychain) with this
// process's environment for each session, runs the same sessions as the HTTP client,
// and exits 0 when every check passed.
import { loadSDK, runSessions } from './sdk.mjs';

const [program] = process.argv.slice(2);
const { Client, StdioClientTransport } = loadSDK();
await runSessions(Client, () => new StdioClientTransport({
  command: program, args: ['--mcp-stdio'], env: process.env, stderr: 'inherit' }));
