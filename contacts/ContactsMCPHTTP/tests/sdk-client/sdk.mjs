// Loads the MCP SDK from the folder where scripts/setup installed it
// (ZENTACT_MCP_SDK_CLIENT_DIR), so node_modules stays outside the source tree, and
// holds the checks both clients run against the endpoint.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { join } from 'node:path';

export function loadSDK() {
  const dir = process.env.ZENTACT_MCP_SDK_CLIENT_DIR;
  try {
    if (!dir) throw new Error('ZENTACT_MCP_SDK_CLIENT_DIR is not set');
    const require = createRequire(join(dir, 'package.json'));
    return {
      Client: require('@modelcontextprotocol/sdk/client/index.js').Client,
      StreamableHTTPClientTransport:
        require('@modelcontextprotocol/sdk/client/streamableHttp.js').StreamableHTTPClientTransport,
      StdioClientTransport: require('@modelcontextprotocol/sdk/client/stdio.js').StdioClientTransport,
    };
  } catch (error) {
    console.error(`The MCP SDK client is missing in ${dir}: run scripts/setup (${error.message})`);
    process.exit(2);
  }
}

// Makes the client ask for `version` in its initialize request: the SDK always asks
// for its latest, and the endpoint supports an older one too.
function askForVersion(transport, version) {
  const send = transport.send.bind(transport);
  transport.send = (message, options) => {
    if (message.method === 'initialize') {
      message = { ...message, params: { ...message.params, protocolVersion: version } };
    }
    return send(message, options);
  };
}

// One session's checks: initialize (done by connect), ping, tools/list and tools/call
// with a result, a command error, a large result and one over the 8 MiB limit.
async function exercise(client, transport, version) {
  assert.equal(client.getServerVersion().name, 'Zentact');
  assert.equal(client.getServerVersion().version, '1.0.0');
  // The endpoint names its documentation page only to clients of its latest version.
  assert.equal('websiteUrl' in client.getServerVersion(), version === '2025-11-25');
  if ('protocolVersion' in transport) assert.equal(transport.protocolVersion, version);
  assert.deepEqual(await client.ping(), {});

  const { tools } = await client.listTools();
  assert.equal(tools.length, 33);
  const destructive = tools.filter((t) => t.annotations?.destructiveHint).map((t) => t.name).sort();
  assert.deepEqual(destructive,
    ['delete_contacts', 'merge_contacts', 'remove_contact_field', 'unlink_contacts']);
  for (const tool of tools) assert.equal(tool.inputSchema.additionalProperties, false, tool.name);

  const listed = await client.callTool({
    name: 'list_address_books', arguments: { writableOnly: true, limit: 5 } });
  assert.equal(listed.isError, false);
  assert.deepEqual(listed.structuredContent, { result: { writableOnly: true, limit: 5 } });
  assert.deepEqual(JSON.parse(listed.content[0].text), { writableOnly: true, limit: 5 });

  const failed = await client.callTool({
    name: 'delete_contacts', arguments: { contactIDs: ['x-1'] } });
  assert.equal(failed.isError, true);
  assert.deepEqual(failed.structuredContent.error,
    { code: 'contactNotFound', message: 'No contact matches.', details: 'x-1' });

  const large = await client.callTool({
    name: 'get_contact', arguments: { contactID: String(3 * 1024 * 1024) } });
  assert.equal(large.isError, false);
  assert.equal(large.structuredContent.result.note.length, 3 * 1024 * 1024);

  const tooLarge = await client.callTool({
    name: 'get_contact', arguments: { contactID: String(9 * 1024 * 1024) } });
  assert.equal(tooLarge.isError, true);
  assert.equal(tooLarge.structuredContent.error.code, 'payloadTooLarge');
}

// One session for each protocol version the endpoint supports, over a new transport
// from `makeTransport`; prints one line per session.
export async function runSessions(Client, makeTransport) {
  for (const version of ['2025-11-25', '2025-06-18']) {
    const transport = makeTransport();
    askForVersion(transport, version);
    const client = new Client({ name: 'zentact-tests', version: '1.0.0' });
    await client.connect(transport);
    await exercise(client, transport, version);
    await client.close();
    console.log(`session ${version} ok`);
  }
}
