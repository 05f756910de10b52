// The text of a failure for a message: a backend rejection is already a text; an error raised in
// the page carries its message; anything else is shown as JSON.
export function reasonText(failure) {
  if (typeof failure === 'string') return failure;
  if (failure?.message) return failure.message;
  try {
    return JSON.stringify(failure);
  } catch {
    return String(failure);
  }
}
