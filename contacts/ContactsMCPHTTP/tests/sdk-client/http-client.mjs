// The SDK's Streamable HTTP client against the endpoint: node http-client.mjs URL KEY.
// Runs one session for each protocol version the endpoint supports; prints one line
// per session and exits 0 when every check passed.
import { loadSDK, runSessions } from './sdk.mjs';

const [url, key] = process.argv.slice(2);
const { Client, StreamableHTTPClientTransport } = loadSDK();
await runSessions(Client, () => new StreamableHTTPClientTransport(new URL(url), {
  requestInit: { headers: { Authorization: `Bearer ${key}` } },
}));
