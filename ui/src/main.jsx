import { createRoot } from 'react-dom/client';

import './index.css';
import KioskApp from './app/KioskApp.jsx';

createRoot(document.getElementById('root')).render(<KioskApp />);
