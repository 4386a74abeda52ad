import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [tailwindcss(), sveltekit()],
  build: {
    // The page is embedded in the program; never inline assets as data: URLs into scripts.
    assetsInlineLimit: 0,
    reportCompressedSize: false
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'jsdom',
    setupFiles: ['src/test-setup.ts'],
    restoreMocks: true
  },
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined
});
